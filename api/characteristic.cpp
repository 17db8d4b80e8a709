// The public characteristic table: a view of the model's table, which holds
// every rule once.
#include "ionoplan/characteristic.h"

#include <array>
#include <string>

#include "ionoplan/error.h"
#include "model/records.h"

namespace ionoplan {

namespace {

Method method_of(CharacteristicMethod method) {
    switch (method) {
        case CharacteristicMethod::Map: return Method::Map;
        case CharacteristicMethod::Foe: return Method::Foe;
        case CharacteristicMethod::Fof1: return Method::Fof1;
    }
    return Method::Map;
}

PrintForm form_of(::PrintForm form) {
    switch (form) {
        case ::PrintForm::F6_1: return PrintForm::F6_1;
        case ::PrintForm::F6_2: return PrintForm::F6_2;
        case ::PrintForm::I6_NEAREST: return PrintForm::I6_NEAREST;
    }
    return PrintForm::F6_1;
}

std::array<Characteristic, CHARACTERISTIC_COUNT> make_table() {
    std::array<Characteristic, CHARACTERISTIC_COUNT> table{};
    for (int k = 0; k < CHARACTERISTIC_COUNT; ++k) {
        const CharacteristicEntry& e = CHARACTERISTIC_TABLE[k];
        table[static_cast<std::size_t>(k)] =
            Characteristic{e.number,          e.label,         e.name,       e.unit,
                           method_of(e.method), e.record,      e.max_order,  e.level_low,
                           e.level_high,      e.sunspot_limited, e.rounded_to_twentieth, e.with_deciles,
                           form_of(e.print_form)};
    }
    return table;
}

const std::array<Characteristic, CHARACTERISTIC_COUNT> TABLE = make_table();

}  // namespace

std::span<const Characteristic> characteristics() noexcept { return TABLE; }

const Characteristic* find_characteristic(int number) noexcept {
    for (const Characteristic& entry : TABLE) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

const Characteristic& characteristic(int number) {
    const Characteristic* entry = find_characteristic(number);
    if (entry == nullptr) {
        std::string given;
        for (const Characteristic& each : TABLE) given += (given.empty() ? "" : " ") + std::to_string(each.number);
        throw Error(ErrorKind::Argument, "looking up a characteristic", "",
                    "characteristic " + std::to_string(number) + " is not given (" + given + ")");
    }
    return *entry;
}

float effective_sunspot_number(const Characteristic& characteristic, float r12) noexcept {
    return ::effective_sunspot_number(*::find_characteristic(characteristic.number), r12);
}

}  // namespace ionoplan
