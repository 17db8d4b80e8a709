// The Python module `ionoplan`: the public library over NumPy arrays.
//
//   import ionoplan
//   cs = ionoplan.CoefficientSet("build/coeff")
//   fof2 = cs.grid(1, 1, ut, lat, lon, r12=100)     # float32, shape (ut, lat, lon)
//
// Units everywhere: universal time in hours; latitude and longitude in
// degrees (north and east positive); R12 the twelve-month smoothed sunspot
// number; FLUX the 10.7 cm solar radio flux in solar flux units; values in
// the unit of their characteristic (MHz, km, M(3000)F2 rounded to 0.05).
//
// Inputs are converted to float32 (the model's precision) before anything
// is computed, so a value equals what ionpoint prints for the same float32
// numbers. All work runs in C++ with the GIL released: one call, one loop.
//
// Errors: the arguments are checked before any library call (ValueError);
// a library failure is mapped by its kind: a bad argument is ValueError, a
// missing month file FileNotFoundError, one that cannot be opened or read
// IsADirectoryError / PermissionError / OSError with its errno, and a file
// that is not a usable coefficient file CoefficientFileError (with .file and
// .condition).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/eval.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "ionoplan/coefficient_folder.h"
#include "ionoplan/ionoplan.h"
#include "platform/version.h"

namespace py = pybind11;

namespace {

// ------------------------------------------------------------ module objects

// Python objects made once at import and kept for the life of the process
// (never released: they must outlive every call, also at interpreter exit).
struct ModuleObjects {
    // The fields are py::handle, which does no reference counting: module init releases one
    // reference into each of the four, and a call borrows from it when it builds a result. A
    // py::object here would drop its reference while the process shuts down, when the interpreter
    // may be gone.
    py::handle deciles;               // namedtuple Deciles(median, lower, upper)
    py::handle solar_index;           // namedtuple SolarIndex(r12, flux, given)
    py::handle characteristic;        // namedtuple Characteristic(...)
    // The exception class that module init compiles from Python source. raise_preparation_error
    // calls it with operation, file and condition in that order, so the order must match the
    // parameters of its __init__.
    py::handle coefficient_file_error;
};
// The handles are null until PYBIND11_MODULE fills them. Whatever builds a result from one has to
// run after that step, which matters inside module init too, where the characteristic table is
// built from objects.characteristic.
ModuleObjects objects;

using ionoplan::number_text;

// An argument that is wrong: ValueError with the message.
[[noreturn]] void bad_argument(const std::string& message) { throw py::value_error(message); }

// Must be called with the GIL held, because it creates Python objects. The type argument is a
// borrowed class; the instance is built first and raised second, so that the class OSError picks
// for the errno is known before the error is set.
[[noreturn]] void raise_os_error(PyObject* type, int error_number, const std::string& message, const std::string& file) {
    // OSError(errno, ...) makes the subclass of its errno (ENOTDIR gives a
    // NotADirectoryError): the exception is raised as the type it became.
    // A refusal that no system call made (a FIFO or a file far too large
    // for a coefficient file) has no errno: the message naming the file, not
    // "[Errno 0]" (Python prints an errno whenever filename is set).
    py::object kind = py::reinterpret_borrow<py::object>(type);
    // Filled by one of two constructor forms below. The choice decides whether Python sees errno
    // and filename attributes or just a text.
    py::object error;
    if (error_number == 0) {
        // The one-argument form leaves errno and filename as None, so Python prints the text as it
        // is. The repr puts the file name in quotes and escapes unusual characters in it.
        error = kind(py::str(message + ": ") + py::repr(py::str(file)));
    } else {
        // The three-argument form fills errno, strerror and filename, and Python appends the file
        // name when it prints the error. For that reason the message handed in does not contain
        // the file.
        error = kind(error_number, message, file);
    }
    // PyErr_SetObject takes its own references, so the local objects may be destroyed while the
    // C++ exception unwinds. The error has to be set before the throw, since error_already_set
    // picks up the pending Python error when it is constructed.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

// A failure of the library while a month's map was prepared, by its kind.
[[noreturn]] void raise_preparation_error(const ionoplan::Error& error) {
    // The text leaves out the file on purpose: OSError gets the file as a separate argument. Only
    // the Argument case uses what() in place of this text.
    const std::string message = error.operation() + ": " + error.condition();
    // The calls in these cases are [[noreturn]], so no case runs on into the next although there
    // is no break after them. A replacement that returns would fall through and raise the wrong
    // type.
    switch (error.kind()) {
        case ionoplan::ErrorKind::Argument:
            bad_argument(error.what());
        case ionoplan::ErrorKind::FileMissing:
            raise_os_error(PyExc_FileNotFoundError, error.system_error(), message, error.file());
        case ionoplan::ErrorKind::FileUnreadable:
            if (error.system_error() == EISDIR) {
                raise_os_error(PyExc_IsADirectoryError, EISDIR, message, error.file());
            }
            if (error.system_error() == EACCES || error.system_error() == EPERM) {
                raise_os_error(PyExc_PermissionError, error.system_error(), message, error.file());
            }
            // Takes the remaining errno values and also 0, which raise_os_error turns into an
            // OSError with the message alone. The class may still become a subclass of OSError
            // that fits the errno.
            raise_os_error(PyExc_OSError, error.system_error(), message, error.file());
        // Both kinds leave the switch and end as a CoefficientFileError, as would a kind with no
        // case of its own.
        case ionoplan::ErrorKind::FileMalformed:
        case ionoplan::ErrorKind::Output:
            break;
    }
    py::object raised = py::reinterpret_borrow<py::object>(objects.coefficient_file_error)(
        error.operation(), error.file(), error.condition());
    PyErr_SetObject(objects.coefficient_file_error.ptr(), raised.ptr());
    throw py::error_already_set();
}

// The folder of CoefficientSet(): the one given, else the suite's lookup
// (ionoplan/coefficient_folder.h), with the installed sets found from this
// module's own file (IONOPLAN_MODULE_TO_SETS: from its folder to
// PREFIX/share/ionoplan).
std::filesystem::path module_coefficient_folder(const std::optional<std::filesystem::path>& folder,
                                                const std::optional<std::string>& set) {
    // Both arguments are optional and giving neither is allowed; the lookup then works through its
    // default places. Giving both is refused, because they would name two folders.
    if (folder && set) bad_argument("CoefficientSet: give a folder or a set, not both");
    if (set && !ionoplan::is_coefficient_set_name(*set)) {
        bad_argument("CoefficientSet: set is \"its\", \"itu\" or \"ursi\", not \"" + *set + "\"");
    }
    ionoplan::CoefficientLookup lookup;
    lookup.folder = folder;
    lookup.set_name = set;
    // dladdr is asked about an address inside this function, so it reports the shared object that
    // holds this module and not the Python executable. When it fails or has no name, the two
    // fields that depend on it keep their defaults and the lookup goes on without them.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&module_coefficient_folder), &info) != 0 && info.dli_fname != nullptr) {
        lookup.running_file = info.dli_fname;
        lookup.installed_sets = ionoplan::installed_sets_beside(lookup.running_file, IONOPLAN_MODULE_TO_SETS);
    }
    const ionoplan::CoefficientFolderChoice choice = ionoplan::find_coefficient_folder(lookup);
    if (!choice.folder) {
        // Set by hand and not through raise_os_error because there is no single file and no errno
        // here: the text itself lists what was searched. PyErr_SetString makes its own str from
        // the text, so the temporary string may die after the statement.
        PyErr_SetString(PyExc_FileNotFoundError,
                        ("finding the coefficient files: " + ionoplan::coefficient_folder_not_found(choice)).c_str());
        throw py::error_already_set();
    }
    return *choice.folder;
}

// ------------------------------------------------------------ arguments

// A characteristic as Python gives it: a number of the table (an int, or
// anything with __index__, such as a NumPy integer) or its name ("fof2",
// "m3000f2", "foe", ...). A name that is not in the table is a ValueError
// listing the names; a number is checked where it is used, as before.
int characteristic_number(const py::handle& given) {
    // Strings are tested first because a str has no __index__ and would otherwise end in the
    // TypeError below. A name is turned into its number here, so the rest of the module works with
    // numbers alone.
    if (py::isinstance<py::str>(given)) {
        const std::string text = given.cast<std::string>();
        if (const std::optional<ionoplan::CharacteristicId> id = ionoplan::parse_characteristic(text)) {
            return ionoplan::number(*id);
        }
        std::string names;
        for (const ionoplan::Characteristic& each : ionoplan::characteristics()) {
            // Builds a list of "key number" pairs joined by commas, with an entry such as
            // "fof2_deciles 2". The separator is put before an entry, and the empty test keeps it
            // away from the first one.
            names += (names.empty() ? "" : ", ") + std::string(each.key) + " " + std::to_string(each.number);
        }
        bad_argument("characteristic " + py::repr(given).cast<std::string>() + " is not given (" + names + ")");
    }
    // Refuses what has no __index__, so a float such as 2.0 is a TypeError and is not cut down to
    // 2. A Python bool passes, being an int: True counts as 1.
    if (!PyIndex_Check(given.ptr())) {
        throw py::type_error("characteristic must be a number or a name of the table, not " +
                             std::string(Py_TYPE(given.ptr())->tp_name));
    }
    // PyNumber_Index returns a new reference, which reinterpret_steal takes over without counting
    // it twice. On failure it returns null with the Python error already set, for instance when
    // the object's own __index__ raises, and that error is passed on.
    const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(given.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    // An int beyond 64 bits sets overflow and raises nothing, so the flag has to be looked at. The
    // range test then guards the cast to int below: 4294967297 is 2^32 + 1 and would become 1 in a
    // 32-bit int, which is a number of the table.
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // Far outside the table: shown as given, never narrowed into it.
    if (overflow != 0 || value < -1000000 || value > 1000000) {
        bad_argument("characteristic " + py::repr(number).cast<std::string>() + " is not given (" +
                     ionoplan::characteristic_numbers() + ")");
    }
    return static_cast<int>(value);
}

// Turns a number into its table row, or into a ValueError that lists the valid numbers. It sees
// values that characteristic_number let through, so 8 or -5 is refused here while a huge number
// was refused there.
const ionoplan::Characteristic& characteristic_argument(int number) {
    const ionoplan::Characteristic* found = ionoplan::find_characteristic(number);
    if (found == nullptr) {
        bad_argument("characteristic " + std::to_string(number) + " is not given (" + ionoplan::characteristic_numbers() + ")");
    }
    return *found;
}

// Called before a month reaches the library, so 0 or 13 becomes a ValueError that names the range
// and no file is looked for.
void month_argument(int month) {
    if (month < 1 || month > 12) bad_argument("month " + std::to_string(month) + " is outside 1..12");
}

// Converts one Python number to the model's float32, or raises a ValueError that uses the given
// name. The callers handle None beforehand, since None would be a TypeError from Python here.
float index_value(const py::object& value, const char* name) {
    const double number = PyFloat_AsDouble(value.ptr());
    // PyFloat_AsDouble reports failure by returning -1.0, which is also a legal value. Only the
    // pending Python error tells the two apart, so a real -1.0 goes on to the range check.
    if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    // The check is made on the double, before the cast. 1e39 is finite as a double but larger than
    // the greatest float, about 3.4e38, so isfinite alone would let it through.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        bad_argument(std::string(name) + " " + number_text(number) + " is not a finite number in single precision");
    }
    return static_cast<float>(number);
}

// R12 on the version 2 scale, taken to the maps' version 1 scale by
// R12(v1) = v2_ratio x R12(v2) (0.7 unless given).
ionoplan::R12Version2 version_2_argument(const py::object& r12_v2, const py::object& v2_ratio) {
    // Only packs the two numbers; the library does the conversion when it settles or derives the
    // index. With the ratio 0.7, a version 2 number of 100 counts as R12 = 70.
    return ionoplan::R12Version2{.r12_v2 = index_value(r12_v2, "R12 (version 2)"),
                                 .v2_ratio = v2_ratio.is_none() ? ionoplan::V2_RATIO : index_value(v2_ratio, "v2_ratio")};
}

// The solar index of a settle_solar_index call, as the report programs
// settle a month record: R12 when it is not 0, else FLUX when it is not 0,
// else R12 = 0. None counts as 0. r12_v2 gives R12 on the version 2 scale
// instead.
ionoplan::SolarIndex settled_index_argument(const py::object& r12, const py::object& flux, const py::object& r12_v2,
                                            const py::object& v2_ratio) {
    // FLUX may accompany either form of R12, unlike in index_argument, because settling falls back
    // on it when R12 is 0. Two forms of R12 at once have no such order and are refused.
    if (!r12_v2.is_none() && !r12.is_none()) bad_argument("give r12 (version 1) or r12_v2 (version 2), not both");
    if (r12_v2.is_none() && !v2_ratio.is_none()) bad_argument("v2_ratio needs r12_v2 (it converts a version 2 R12)");
    const float flux_value = flux.is_none() ? 0.0f : index_value(flux, "FLUX");
    // Catches only the library's own errors. A Python error raised by index_value inside the block
    // is of another type and passes through unchanged.
    try {
        if (!r12_v2.is_none()) return ionoplan::settle_solar_index(version_2_argument(r12_v2, v2_ratio), flux_value);
        return ionoplan::settle_solar_index(r12.is_none() ? 0.0f : index_value(r12, "R12"), flux_value);
    } catch (const ionoplan::Error& error) {
        bad_argument(error.condition());
    }
}

// The solar index of an evaluation: exactly one of r12, r12_v2 and flux,
// and a sunspot number of 0 or more (a FLUX below 63.75 would give a
// negative R12). Without this a forgotten index would silently compute at
// R12 = 0.
ionoplan::SolarIndex index_argument(const py::object& r12, const py::object& flux, const py::object& r12_v2,
                                    const py::object& v2_ratio) {
    // Counts arguments that are not None, so r12=0 is a given index and valid, while leaving the
    // argument out is not. This differs from settled_index_argument, where 0 and None mean the
    // same.
    const int given = (r12.is_none() ? 0 : 1) + (flux.is_none() ? 0 : 1) + (r12_v2.is_none() ? 0 : 1);
    if (given != 1) {
        bad_argument(given == 0 ? "give the solar index: r12=R12, r12_v2=R12 (version 2) or flux=FLUX"
                                : "give one solar index, r12, r12_v2 or flux, not two");
    }
    if (r12_v2.is_none() && !v2_ratio.is_none()) bad_argument("v2_ratio needs r12_v2 (it converts a version 2 R12)");
    ionoplan::SolarIndex index{};
    // The library may refuse a value, and its condition becomes the text of a ValueError. The sign
    // of the resulting R12 is checked separately afterwards, on the index that was derived.
    try {
        if (!r12_v2.is_none()) {
            index = ionoplan::index_from_r12(version_2_argument(r12_v2, v2_ratio));
        } else if (!r12.is_none()) {
            index = ionoplan::index_from_r12(index_value(r12, "R12"));
        } else {
            index = ionoplan::index_from_flux(index_value(flux, "FLUX"));
        }
    } catch (const ionoplan::Error& error) {
        bad_argument(error.condition());
    }
    // A given FLUX is compared with the flux of R12 = 0 and not by its derived R12, because the
    // two formulas are not exact inverses. FLUX 63.75 gives sqrt(1123 x 63.75 + 95524) - 408.8,
    // about -0.003, so a test of R12 < 0 would refuse the lowest flux that is meant to be
    // accepted.
    const bool below_zero = index.given == ionoplan::IndexKind::R12 ? index.r12 < 0.0f
                                                                     : index.flux < ionoplan::flux_from_r12(0.0f);
    if (below_zero) {
        // The message shows the number the caller gave. For r12_v2=-10 at the ratio 0.7 the index
        // holds -7, so the text is built from the original argument again; index_value has already
        // converted it once, which is why no error check follows.
        bad_argument(index.given != ionoplan::IndexKind::R12 ? "FLUX " + number_text(index.flux) + " gives R12 " +
                                                                   number_text(index.r12) + ", below 0 (FLUX 63.75 or more)"
                     : r12_v2.is_none() ? "R12 " + number_text(index.r12) + " is negative"
                                        : "R12 (version 2) " + number_text(PyFloat_AsDouble(r12_v2.ptr())) + " is negative");
    }
    return index;
}

using FloatArray = py::array_t<float, py::array::forcecast>;
using ContiguousFloatArray = py::array_t<float, py::array::forcecast | py::array::c_style>;

// An input as a float32 array (a copy only when it is not one already).
// None is refused rather than read as NaN, as NumPy would.
template <typename Array>
Array float_array(const py::object& value, const char* name) {
    // Checked before the conversion because NumPy would turn None into NaN without complaint, and
    // a forgotten argument would then come back as a result full of NaN.
    if (value.is_none()) throw py::type_error(std::string(name) + " must be a number or an array of numbers, not None");
    // forcecast allows narrowing, so float64 and integer input is rounded to float32. A float64
    // too large for float32 becomes infinite in the cast; evaluate_range and grid_axis refuse
    // infinite values later.
    return Array(value);  // NumPy's own TypeError or ValueError for what is no number
}

// ------------------------------------------------------------ preparing

// The prepared map of a call, made with the GIL released (the month's file
// may be read now).
ionoplan::MonthlyMap prepare(const ionoplan::CoefficientSet& set, int characteristic, int month,
                             const ionoplan::SolarIndex& index) {
    // Carries the result or the failure out of the block below. A Python exception can only be
    // raised with the GIL held, so a library error is stored there and turned into an exception
    // after the lock is taken back.
    std::optional<ionoplan::MonthlyMap> map;
    std::optional<ionoplan::Error> failure;
    {
        py::gil_scoped_release release;
        try {
            // Runs without the GIL, so nothing in this call may touch a Python object. The set,
            // the numbers and the index are plain C++ values by now.
            map.emplace(set.map(ionoplan::CharacteristicId{characteristic}, month, index));
        } catch (const ionoplan::Error& error) {
            failure.emplace(error);
        }
    }
    // The GIL is held again here, because the release object went out of scope with the block.
    // Past this line the map is known to be filled.
    if (failure) raise_preparation_error(*failure);
    return *map;
}

// ------------------------------------------------------------ points

// Three input arrays broadcast to one shape, read through their strides
// (a broadcast axis has stride 0); the output is C-contiguous.
struct PointInputs {
    // Empty for scalar input. The same extents size the output arrays and turn a flat index back
    // into a Python index for messages.
    std::vector<py::ssize_t> shape;
    // Borrowed pointers to the first element of each broadcast view. They stay valid as long as
    // evaluate_points holds its sequence of views. They are char pointers because the strides
    // count bytes, not floats.
    const char* base[3];
    // One list per input, in bytes, with as many entries as shape. An input may keep its own
    // memory order or step through a larger array, so elements must be reached through these and
    // not by flat index.
    std::vector<py::ssize_t> strides[3];
    // The product of the extents. It starts at 1 so that a scalar call, which has no extents,
    // counts as one point; an extent of 0 makes it 0.
    py::ssize_t size = 1;
};

// The position in this array is the axis number used throughout: 0 for ut, 1 for lat, 2 for lon.
// The latitude range checks test for a == 1, so the order cannot be changed alone.
const char* const INPUT_NAMES[3] = {"ut", "lat", "lon"};

// What went wrong at one point: its flat index and the message.
struct PointFailure {
    // The largest value stands for no failure, so the search for the lowest failing point needs no
    // special case: a piece without a failure never compares as lower.
    py::ssize_t at = std::numeric_limits<py::ssize_t>::max();
    // Callers test this text and not the index to learn whether something failed, so a failure
    // must be stored with a text that is not empty.
    std::string message;
};

// Runs work(first, last, failure) over the points [0, size) in as many even
// pieces as there are threads (at most thread_count, at least per_thread
// points a piece), the calling thread taking the first; the caller has
// released the GIL. Returns the failure at the lowest point, if any.
template <typename Work>
PointFailure over_threads(py::ssize_t size, py::ssize_t per_thread, unsigned thread_count, const Work& work) {
    // The division rounds down, so an extra thread is used only when there is a full share for it:
    // with 2048 points a thread, 4095 points stay on one thread and 4096 may use two. The max
    // keeps the count at 1 for small or empty input.
    const py::ssize_t wanted = std::max<py::ssize_t>(1, size / per_thread);
    const py::ssize_t threads = std::min<py::ssize_t>(wanted, std::max(1u, thread_count));
    PointFailure failure;
    // Small jobs run on the calling thread without starting another. An empty job comes here too
    // and calls work with the range 0..0, so work has to accept an empty range.
    if (threads <= 1) {
        work(0, size, failure);
        return failure;
    }
    // Each piece gets its own slot, so the threads need no lock. The vector has its full size
    // before the first thread starts, because a later growth would move slots that a thread is
    // writing to.
    std::vector<PointFailure> failures(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    // Rounded up so that the pieces cover everything: 200 points on 3 threads give a step of 67
    // and the pieces 0..67, 67..134 and 134..200. The min calls stop the rounded step from running
    // past the end.
    const py::ssize_t step = (size + threads - 1) / threads;
    for (py::ssize_t t = 1; t < threads; ++t) {
        const py::ssize_t first = std::min(size, t * step);
        const py::ssize_t last = std::min(size, first + step);
        // first, last and t are captured by value because they change or end with the loop turn.
        // The rest is captured by reference, which holds because the threads are joined before
        // this function returns.
        workers.emplace_back([&, first, last, t] { work(first, last, failures[static_cast<std::size_t>(t)]); });
    }
    work(0, std::min(size, step), failures[0]);
    for (std::thread& worker : workers) worker.join();
    // Read only after the joins, when no thread writes to the slots any more. Taking the lowest
    // index makes the reported failure independent of which thread finished first.
    for (const PointFailure& each : failures) {
        if (each.at < failure.at) failure = each;
    }
    return failure;
}

// Turns a flat C-order index into the text of a Python index. For shape (2, 3) and flat 4, the
// last axis gives 4 % 3 = 1 and leaves 4 / 3 = 1 for the first, so the text is " at index (1, 1)".
// A scalar has no index and gives an empty text. The extents must not be 0, which holds when the
// index belongs to an existing point.
std::string index_text(const std::vector<py::ssize_t>& shape, py::ssize_t flat) {
    if (shape.empty()) return "";
    std::vector<py::ssize_t> index(shape.size());
    for (std::size_t d = shape.size(); d-- > 0;) {
        index[d] = flat % shape[d];
        flat /= shape[d];
    }
    std::string text = " at index (";
    for (std::size_t d = 0; d < index.size(); ++d) text += (d ? ", " : "") + std::to_string(index[d]);
    // A one-dimensional index gets a trailing comma, as Python writes a tuple of one element:
    // (4,).
    return text + (index.size() == 1 ? ",)" : ")");
}

// Evaluates points [first, last) of the inputs into the outputs. A NaN
// input gives NaN there; a latitude outside -90..90 or an infinite value
// stops the range with a failure.
void evaluate_range(const ionoplan::MonthlyMap& map, const PointInputs& in, py::ssize_t first, py::ssize_t last,
                    float* median, float* lower, float* upper, PointFailure& failure) {
    if (first >= last) return;  // also every empty shape, whose extents would divide by 0
    const std::size_t dims = in.shape.size();
    std::vector<py::ssize_t> index(dims, 0);
    {
        // A piece may start in the middle of the array, so its first flat index is split into a
        // multi-index once, with the last axis varying fastest. After that the loop only steps
        // forward, which avoids a division per axis at each point.
        py::ssize_t rest = first;
        for (std::size_t d = dims; d-- > 0;) {
            index[d] = rest % in.shape[d];
            rest /= in.shape[d];
        }
    }
    // Byte offsets of the current point in the three inputs. They are kept in step with the
    // multi-index and may differ between inputs, since a broadcast axis does not move its input at
    // all.
    py::ssize_t offset[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        for (std::size_t d = 0; d < dims; ++d) offset[a] += index[d] * in.strides[a][d];
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The points to evaluate are gathered and evaluated together (the
    // library runs several places at once in vector lanes).
    constexpr std::size_t BATCH = 64;
    // The flat output index of each waiting point. It has to be stored because points with a NaN
    // are not put in the batch, so the waiting points need not be neighbours.
    py::ssize_t batch_index[BATCH];
    float batch_ut[BATCH], batch_lat[BATCH], batch_lon[BATCH];
    ionoplan::Value batch_value[BATCH];
    std::size_t batched = 0;
    // Evaluates the waiting points, writes their results and empties the batch. It returns false
    // once a failure is recorded, and the range must then stop, as going on could overwrite that
    // failure with a later one.
    auto flush = [&]() -> bool {
        if (batched == 0) return true;
        try {
            map.evaluate_points({batch_ut, batched}, {batch_lat, batched}, {batch_lon, batched}, {batch_value, batched});
        } catch (const ionoplan::Error&) {
            // The points one by one, for the index of the one refused.
            for (std::size_t b = 0; b < batched; ++b) {
                // The batch error does not say which point caused it, so they are repeated singly
                // in order and the first refusal is reported. If none is refused this time, the
                // values gathered here are used and the range goes on.
                try {
                    batch_value[b] = map.evaluate(batch_ut[b], batch_lat[b], batch_lon[b]);
                } catch (const ionoplan::Error& point_error) {
                    failure.at = batch_index[b];
                    failure.message = point_error.condition() + index_text(in.shape, batch_index[b]);
                    return false;
                }
            }
        }
        for (std::size_t b = 0; b < batched; ++b) {
            const py::ssize_t at = batch_index[b];
            // Different pieces write to different elements, so the threads share the output arrays
            // without a lock. After a failure, results already written are of no consequence,
            // because the caller raises and drops the arrays.
            median[at] = batch_value[b].median;
            // lower and upper are either both set or both null, so testing one is enough.
            if (lower != nullptr) {
                lower[at] = batch_value[b].lower;
                upper[at] = batch_value[b].upper;
            }
        }
        batched = 0;
        return true;
    };
    for (py::ssize_t k = first; k < last; ++k) {
        float value[3];
        // Copied byte by byte because the conversion to float32 does not ask NumPy for aligned
        // data. A float in a packed record can sit at any address, where reading it through a
        // float pointer is not allowed.
        for (int a = 0; a < 3; ++a) std::memcpy(&value[a], in.base[a] + offset[a], sizeof(float));
        const float ut = value[0], lat = value[1], lon = value[2];
        // Tested before the range, so NaN wins at a point: a NaN time with latitude 95 gives NaN
        // and no error. The NaN is written at once, ahead of points that still wait in the batch.
        if (std::isnan(ut) || std::isnan(lat) || std::isnan(lon)) {
            median[k] = nan;
            if (lower != nullptr) lower[k] = upper[k] = nan;
        } else if (!(lat >= -90.0f && lat <= 90.0f) || std::isinf(ut) || std::isinf(lon)) {
            // Waiting points come before this one. One of them may be refused as well, and the
            // lower index has to be reported, so they are evaluated first and their failure is
            // kept if there is one.
            if (!flush()) return;
            // Picks the input to name in the order ut, lat, lon when several are wrong. An
            // infinite latitude fails the range comparison, so it is reported as outside -90..90.
            const int a = std::isinf(ut) ? 0 : !(lat >= -90.0f && lat <= 90.0f) ? 1 : 2;
            failure.at = k;
            failure.message = std::string(INPUT_NAMES[a]) + " " + number_text(value[a]) + index_text(in.shape, k) +
                              (a == 1 ? " is outside -90..90 degrees" : " is not a finite number");
            return;
        } else {
            batch_index[batched] = k;
            batch_ut[batched] = ut;
            batch_lat[batched] = lat;
            batch_lon[batched] = lon;
            // Evaluates as soon as the batch is full, since the next point would be written past
            // the end of the arrays.
            if (++batched == BATCH && !flush()) return;
        }
        // Next multi-index in C order, and the input offsets with it.
        for (std::size_t d = dims; d-- > 0;) {
            // Counts up like an odometer. In shape (2, 3), the step from (0, 2) takes the last
            // axis to 3, which is too far: its 3 strides are subtracted, the axis returns to 0 and
            // the first axis moves on, giving (1, 0). After the last point of the array all axes
            // wrap to 0.
            ++index[d];
            for (int a = 0; a < 3; ++a) offset[a] += in.strides[a][d];
            if (index[d] < in.shape[d]) break;
            for (int a = 0; a < 3; ++a) offset[a] -= index[d] * in.strides[a][d];
            index[d] = 0;
        }
    }
    // Evaluates the last, partly filled batch. Its return value is not needed, since the range is
    // finished and a failure is already recorded.
    flush();
}

// Points per thread below which one more thread does not pay for itself.
constexpr py::ssize_t POINTS_PER_THREAD = 2048;

// Serves both CoefficientSet.evaluate and the module's own evaluate. Arguments are checked and
// broadcast first, the map is prepared next and the points run last, so a wrong argument is
// reported without the month's file being read.
py::object evaluate_points(const ionoplan::CoefficientSet& set, const py::object& characteristic_given, int month,
                           const py::object& ut, const py::object& lat, const py::object& lon, const py::object& r12,
                           const py::object& flux, const py::object& r12_v2, const py::object& v2_ratio) {
    const int characteristic = characteristic_number(characteristic_given);
    const ionoplan::Characteristic& info = characteristic_argument(characteristic);
    month_argument(month);
    const ionoplan::SolarIndex index = index_argument(r12, flux, r12_v2, v2_ratio);
    // The converted arrays are held in this variable while the broadcast views are made from them.
    // The views may show the caller's own memory when the input was float32 already.
    FloatArray arrays[3] = {float_array<FloatArray>(ut, "ut"), float_array<FloatArray>(lat, "lat"),
                            float_array<FloatArray>(lon, "lon")};

    // NumPy's own broadcasting rules and message for shapes that do not fit.
    py::sequence views = py::module_::import("numpy").attr("broadcast_arrays")(arrays[0], arrays[1], arrays[2]);
    PointInputs in;
    for (int a = 0; a < 3; ++a) {
        py::array view = views[static_cast<std::size_t>(a)].cast<py::array>();
        if (a == 0) in.shape.assign(view.shape(), view.shape() + view.ndim());
        // The local view object ends with the loop turn, but the sequence of views still holds the
        // array, so the pointer and the memory behind it stay valid until the function returns.
        in.base[a] = static_cast<const char*>(view.data());
        in.strides[a].assign(view.strides(), view.strides() + view.ndim());
    }
    for (py::ssize_t extent : in.shape) in.size *= extent;

    // Comes after the broadcast, so shapes that do not fit raise before a file may be read.
    const ionoplan::MonthlyMap map = prepare(set, characteristic, month, index);
    const bool deciles = info.with_deciles;
    py::array_t<float> median(in.shape);
    py::array_t<float> lower, upper;
    if (deciles) {
        lower = py::array_t<float>(in.shape);
        upper = py::array_t<float>(in.shape);
    }
    // The raw pointers are taken while the GIL is still held. The threads then write to plain
    // memory and do not touch the NumPy objects, which they must not do without the lock.
    float* median_out = median.mutable_data();
    float* lower_out = deciles ? lower.mutable_data() : nullptr;
    float* upper_out = deciles ? upper.mutable_data() : nullptr;

    PointFailure failure;
    {
        py::gil_scoped_release release;
        failure = over_threads(in.size, POINTS_PER_THREAD, set.thread_count(),
                               [&](py::ssize_t first, py::ssize_t last, PointFailure& part) {
                                   evaluate_range(map, in, first, last, median_out, lower_out, upper_out, part);
                               });
    }
    // Raised only here, after the GIL is taken back, because creating the ValueError needs it.
    if (!failure.message.empty()) bad_argument(failure.message);

    // Scalars in, scalars out (NumPy's rule for 0-d results).
    auto result = [&](py::array_t<float>& values) -> py::object {
        // Indexing a zero-dimensional array with an empty tuple gives a NumPy scalar, so a call
        // with three plain numbers returns a number and not an array.
        if (in.shape.empty()) return values[py::tuple()];
        return std::move(values);
    };
    if (!deciles) return result(median);
    return py::reinterpret_borrow<py::object>(objects.deciles)(result(median), result(lower), result(upper));
}

// ------------------------------------------------------------ grids

// One axis of a grid: a number or a one-dimensional array, as float32. NaN
// values are replaced by 0 for the evaluation and their slabs set to NaN
// afterwards (the library takes only finite axes).
struct GridAxis {
    // Contiguous, so that grid_axis can read it by plain index. It may share memory with the
    // caller's array, which is why the NaN values are replaced in a copy.
    ContiguousFloatArray values;
    // What the library gets: the axis at its full length with 0 in place of NaN. Its length is
    // also the extent of the result along this axis.
    std::vector<float> finite;
    // Positions of the NaN values, used by fill_nan_slabs after the evaluation. For the axis [10,
    // NaN, 20] finite is [10, 0, 20] and this holds 1.
    std::vector<py::ssize_t> nan_at;
};

GridAxis grid_axis(const py::object& value, int a) {
    GridAxis axis{float_array<ContiguousFloatArray>(value, INPUT_NAMES[a]), {}, {}};
    // A number arrives with no dimensions and one element, so it passes this test and becomes an
    // axis of length 1.
    if (axis.values.ndim() > 1) {
        bad_argument(std::string(INPUT_NAMES[a]) + " of a grid must be a number or a one-dimensional array, not " +
                     std::to_string(axis.values.ndim()) + "-dimensional");
    }
    const float* values = axis.values.data();
    const py::ssize_t count = axis.values.size();
    axis.finite.resize(static_cast<std::size_t>(count));
    for (py::ssize_t k = 0; k < count; ++k) {
        const float v = values[k];
        // NaN is let through for latitude because it gets its own treatment below. The range is
        // written as a negated test, so the explicit NaN check is needed: without it a NaN
        // latitude would count as out of range.
        const bool out_of_range = std::isinf(v) || (a == 1 && !std::isnan(v) && !(v >= -90.0f && v <= 90.0f));
        if (out_of_range) {
            bad_argument(std::string(INPUT_NAMES[a]) + " " + number_text(v) + " at index " + std::to_string(k) +
                         (a == 1 ? " is outside -90..90 degrees" : " is not a finite number"));
        }
        if (std::isnan(v)) axis.nan_at.push_back(k);
        axis.finite[static_cast<std::size_t>(k)] = std::isnan(v) ? 0.0f : v;
    }
    return axis;
}

void fill_nan_slabs(float* values, const GridAxis (&axes)[3]) {
    if (values == nullptr) return;
    const std::size_t nt = axes[0].finite.size(), ni = axes[1].finite.size(), nk = axes[2].finite.size();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The layout is [ut][lat][lon], so a NaN time covers one unbroken block of ni x nk values.
    for (py::ssize_t t : axes[0].nan_at) std::fill_n(values + static_cast<std::size_t>(t) * ni * nk, ni * nk, nan);
    for (std::size_t t = 0; t < nt; ++t) {
        // A NaN latitude covers one row of nk values at each time. In a grid of 2 x 3 x 4,
        // latitude 1 at time 1 starts at (1 x 3 + 1) x 4 = 16 and fills 16..19. A NaN longitude
        // then sets single values, one in each row.
        for (py::ssize_t i : axes[1].nan_at) std::fill_n(values + (t * ni + static_cast<std::size_t>(i)) * nk, nk, nan);
        for (std::size_t i = 0; i < ni; ++i) {
            for (py::ssize_t k : axes[2].nan_at) values[(t * ni + i) * nk + static_cast<std::size_t>(k)] = nan;
        }
    }
}

// Checks its arguments in the same order as evaluate_points and reads the three axes before the
// map is prepared. There is no over_threads here: the whole grid goes to the library in one call.
py::object evaluate_grid(const ionoplan::CoefficientSet& set, const py::object& characteristic_given, int month,
                         const py::object& ut, const py::object& lat, const py::object& lon, const py::object& r12,
                         const py::object& flux, const py::object& r12_v2, const py::object& v2_ratio) {
    const int characteristic = characteristic_number(characteristic_given);
    const ionoplan::Characteristic& info = characteristic_argument(characteristic);
    month_argument(month);
    const ionoplan::SolarIndex index = index_argument(r12, flux, r12_v2, v2_ratio);
    const GridAxis axes[3] = {grid_axis(ut, 0), grid_axis(lat, 1), grid_axis(lon, 2)};

    const ionoplan::MonthlyMap map = prepare(set, characteristic, month, index);
    const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(axes[0].finite.size()),
                                            static_cast<py::ssize_t>(axes[1].finite.size()),
                                            static_cast<py::ssize_t>(axes[2].finite.size())};
    const bool deciles = info.with_deciles;
    py::array_t<float> median(shape);
    py::array_t<float> lower, upper;
    if (deciles) {
        lower = py::array_t<float>(shape);
        upper = py::array_t<float>(shape);
    }
    const std::size_t size = static_cast<std::size_t>(median.size());
    // The two decile outputs stay empty unless the characteristic has them. Their data pointers
    // are then null, which is what fill_nan_slabs tests.
    ionoplan::GridOutput out{{median.mutable_data(), size}, {}, {}};
    if (deciles) out = {{median.mutable_data(), size}, {lower.mutable_data(), size}, {upper.mutable_data(), size}};
    const ionoplan::GridAxes grid{axes[0].finite, axes[1].finite, axes[2].finite};

    std::optional<ionoplan::Error> failure;
    {
        py::gil_scoped_release release;
        try {
            map.evaluate_grid(grid, out);
        } catch (const ionoplan::Error& error) {
            failure.emplace(error);
        }
        // These also run after a failed evaluation, which does no harm: the arrays exist and are
        // dropped when the error is raised. The GIL is still released, as only plain memory is
        // written.
        fill_nan_slabs(out.median.data(), axes);
        fill_nan_slabs(out.lower.data(), axes);
        fill_nan_slabs(out.upper.data(), axes);
    }
    if (failure) bad_argument(failure->what());
    // Three scalars give an array of shape (1, 1, 1) here, not a NumPy scalar as in
    // evaluate_points, because a number counts as an axis of one value.
    if (!deciles) return median;
    return py::reinterpret_borrow<py::object>(objects.deciles)(median, lower, upper);
}

// ------------------------------------------------------------ closed forms

// The set of the module-level functions: foE and foF1 read no file, so its
// folder is never used. Made at the first call and kept for the process.
const ionoplan::CoefficientSet& closed_form_set() {
    // Allocated and not freed, so no destructor runs at process exit, when a set with threads of
    // its own would be hard to take down in the right order. C++ initializes a local static once,
    // even when several threads arrive together.
    static const ionoplan::CoefficientSet* set = new ionoplan::CoefficientSet("", 0);
    return *set;
}

// Must run before closed_form_set is used, because a map characteristic would look for coefficient
// files in a folder that is not meant for them. The evaluation that follows resolves the
// characteristic again, so this only filters.
void closed_form_argument(const py::object& characteristic_given) {
    const int characteristic = characteristic_number(characteristic_given);
    const ionoplan::Characteristic& info = characteristic_argument(characteristic);
    if (info.method == ionoplan::Method::Map) {
        bad_argument("characteristic " + std::to_string(characteristic) +
                     " is a numerical map: evaluate it with a CoefficientSet (only 15 foE and 17 foF1 need no "
                     "coefficient files)");
    }
}

// ------------------------------------------------------------ table

const char* method_text(ionoplan::Method method) {
    // The words are part of the Python interface, as the method field of a Characteristic. The
    // return after the switch covers a value that matches no enumerator, for which the function
    // would otherwise end without a result.
    switch (method) {
        case ionoplan::Method::Map: return "map";
        case ionoplan::Method::Foe: return "foe";
        case ionoplan::Method::Fof1: return "fof1";
    }
    return "map";
}

const char* print_form_text(ionoplan::PrintForm form) {
    switch (form) {
        case ionoplan::PrintForm::F6_1: return "F6.1";
        case ionoplan::PrintForm::F6_2: return "F6.2";
        case ionoplan::PrintForm::I6_NEAREST: return "I6";
    }
    return "F6.1";
}

// Builds a row by position, so the 13 values must stay in the order of the field names given to
// namedtuple in module init. Adding or moving a field means changing both places; a swap alone
// would not raise an error.
py::object characteristic_entry(const ionoplan::Characteristic& c) {
    const bool map = c.method == ionoplan::Method::Map;
    // Stands in the record, max_order and levels_r12 fields of a characteristic that is no map,
    // where those numbers have no meaning.
    py::object none = py::none();
    return py::reinterpret_borrow<py::object>(objects.characteristic)(
        c.number, py::str(std::string(c.label)), py::str(std::string(c.name)), py::str(std::string(c.unit)),
        method_text(c.method), map ? py::object(py::int_(c.map_record)) : none,
        map ? py::object(py::int_(c.max_order)) : none,
        map ? py::object(py::tuple(py::make_tuple(c.level_low_r12, c.level_high_r12))) : none, c.sunspot_limited,
        c.rounded_to_twentieth, c.with_deciles, print_form_text(c.print_form), py::str(std::string(c.key)));
}

// The index floats become Python floats here, widened from float32, so a printed value can show
// more digits than were typed.
py::object solar_index_tuple(const ionoplan::SolarIndex& index) {
    return py::reinterpret_borrow<py::object>(objects.solar_index)(
        index.r12, index.flux, index.given == ionoplan::IndexKind::R12 ? "R12" : "FLUX");
}

// ------------------------------------------------------------ docstrings

constexpr const char* MODULE_DOC = R"(Monthly median ionospheric characteristics from monthly coefficient files.

    import numpy as np, ionoplan
    cs = ionoplan.CoefficientSet("build/coeff")        # DISKBJAN.KVD .. DISKBDEC.KVD
    lat = np.arange(-90, 91, 1.0); lon = np.arange(-180, 180, 1.0)
    fof2 = cs.grid(1, 1, 12.0, lat, lon, r12=100)      # MHz, float32, shape (1, 181, 360)

Units: universal time (ut) in hours; latitude and longitude in degrees, north
and east positive (latitude -90..90, longitude any finite value); R12 the
twelve-month smoothed sunspot number; FLUX the 10.7 cm solar radio flux in
solar flux units (1e-22 W m^-2 Hz^-1). Values are float32 in the unit of the
characteristic (see CHARACTERISTICS): MHz for frequencies, km for heights,
M(3000)F2 rounded to 0.05.

The values are those of the report programs and of ionpoint, bit for bit.
)";

// Shared by the evaluate and grid docstrings, so a change to the index arguments is written once.
// The limits named here are enforced by index_argument and the library, not by this text.
constexpr const char* INDEX_ARGS_DOC = R"(    r12, flux, r12_v2: the solar index, exactly one of them: R12 (0 or
        more; FLUX derived from it), R12 on the version 2 scale (see
        v2_ratio), or FLUX (63.75 or more; R12 derived from it). For foF2
        (1, 2) the map is evaluated at min(R12, 150). R12 is on the version 1
        scale the maps were fitted to.
    r12_v2, v2_ratio: R12 on the version 2 scale (published since 2015)
        instead of r12, taken to version 1 by R12 = v2_ratio x r12_v2
        (v2_ratio 0.7 unless given, above 0 and at most 1).
)";

// Written by hand because module init turns off the signatures pybind11 would generate. It has to
// be kept in step with the py::arg lists of the bindings that use it.
constexpr const char* EVALUATE_CALL =
    "evaluate(characteristic, month, ut, lat, lon, r12=None, flux=None, *, r12_v2=None, v2_ratio=None)\n\n";
constexpr const char* GRID_CALL =
    "grid(characteristic, month, ut, lat, lon, r12=None, flux=None, *, r12_v2=None, v2_ratio=None)\n\n";

const std::string EVALUATE_DOC = std::string(R"(The characteristic at each point: ut, lat and lon broadcast against each
other as NumPy arrays do (numbers or arrays of any shape).

    characteristic: a number of the characteristic table (CHARACTERISTICS):
        1 2 3 4 5 6 7 9 11 15 17, or its name (the key of its row):
        "fof2", "fof2_deciles", "m3000f2", "record7", "hpf2", "hpf_f2",
        "foes", "foes_lower", "foes_upper", "foe", "fof1".
    month: 1..12.
    ut: universal time, hours.
    lat: geographic latitude, degrees, -90..90, north positive.
    lon: geographic longitude, degrees, east positive.
)") + INDEX_ARGS_DOC + R"(
Returns float32 values of the broadcast shape (a NumPy float32 scalar when
every input is a scalar) in the unit of the characteristic: MHz for 1, 2, 7,
9, 11, 15 and 17; km for 5 and 6; M(3000)F2 (3) a ratio rounded to 0.05; 4
as its map gives it. For characteristic 2 a Deciles(median, lower, upper) of
such values. A point with a NaN input is NaN.

Raises ValueError for a characteristic not in the table, a month outside
1..12, a latitude outside -90..90, an infinite input, no solar index or two
of r12, r12_v2 and flux, a solar index that is not finite or gives an R12
below 0, or shapes that do not broadcast;
FileNotFoundError when the month's file is missing; CoefficientFileError
(with .file and .condition) when it cannot be used.
)";

const std::string GRID_DOC = std::string(R"(The characteristic on the outer product of three axes, in C order
[ut][lat][lon], spread over the set's worker threads.

    characteristic, month: as for evaluate.
    ut: universal times, hours (a number or a one-dimensional array).
    lat: latitudes, degrees, -90..90, north positive (number or 1-D array).
    lon: longitudes, degrees, east positive (number or 1-D array).
)") + INDEX_ARGS_DOC + R"(
Returns a float32 array of shape (len(ut), len(lat), len(lon)) (a number
counts as an axis of one value); for characteristic 2 a Deciles(median,
lower, upper) of three such arrays (MHz). A NaN on an axis gives NaN over its
slab. Element [t, i, k] equals evaluate(characteristic, month, ut[t], lat[i],
lon[k], ...) bit for bit. Raises as evaluate does.
)";

}  // namespace

// ------------------------------------------------------------ circuits

// The circuit of each element of tx_lat, tx_lon, rx_lat, rx_lon and ut
// broadcast together (NumPy's rules), one hour each, split over threads.
struct CircuitInputs {
    // The common shape after broadcasting, empty when all five inputs are scalars.
    std::vector<py::ssize_t> shape;
    py::ssize_t size = 1;
    // Contiguous copies in the full broadcast shape, so element k of each is simply data()[k].
    // That costs memory for repeated values but spares the stride arithmetic of evaluate_range,
    // and the copies do not change if the caller's arrays do while the GIL is released.
    std::vector<ContiguousFloatArray> arrays;  // tx_lat, tx_lon, rx_lat, rx_lon, ut, each of shape
};
struct CircuitOutputs {
    // The order is shared by CIRCUIT_VALUE_NAMES and by the list of values in evaluate_circuits,
    // so a change to one needs the same change in the other two.
    float* values[7];  // bmuf, muf10, muf90, opmuf, fot, hpf, distance_km
    std::int8_t* hops;
    // One byte per element with no terminator, which is the memory layout of a NumPy S1 array.
    char* layer;
};
constexpr const char* CIRCUIT_INPUT_NAMES[5] = {"tx_lat", "tx_lon", "rx_lat", "rx_lon", "ut"};
constexpr const char* CIRCUIT_VALUE_NAMES[7] = {"bmuf", "muf10", "muf90", "opmuf", "fot", "hpf", "distance_km"};

namespace {

// The same float, bit for bit (0 and -0 differ: their paths may).
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The elements [first, last) through one CircuitBatch, in runs the batch
// takes whole: consecutive elements on one path (its hours together), else
// consecutive elements at one UT (their paths sharing the vector lanes). The
// hours are those of Circuit::evaluate bit for bit; a failing element stops
// the piece with the condition the single circuit gives.
void evaluate_circuits(const ionoplan::CircuitMonth& month, const CircuitInputs& in, bool long_path,
                       const ionoplan::CircuitOptions& options, py::ssize_t first, py::ssize_t last,
                       const CircuitOutputs& out, PointFailure& failure) {
    // Indices 0 to 3 are the coordinates of the path and 4 is the hour. same_path compares just
    // the first four.
    const float* v[5];
    for (int a = 0; a < 5; ++a) v[a] = in.arrays[static_cast<std::size_t>(a)].data();
    auto same_path = [&](py::ssize_t a, py::ssize_t b) {
        for (int q = 0; q < 4; ++q) {
            if (!same_bits(v[q][a], v[q][b])) return false;
        }
        return true;
    };
    // The longest run given to the batch, and so the number of results that hours has to hold.
    constexpr py::ssize_t RUN = 64;
    // One batch object for a whole piece, used again for each run. Each thread makes its own,
    // since every piece is a separate call of this function.
    ionoplan::CircuitBatch batch(month, options);
    std::vector<ionoplan::Path> paths;
    std::vector<float> times;
    std::vector<ionoplan::CircuitHour> hours(static_cast<std::size_t>(RUN));
    paths.reserve(static_cast<std::size_t>(RUN));
    times.reserve(static_cast<std::size_t>(RUN));
    for (py::ssize_t k = first; k < last;) {
        // The next element decides the kind of run: the same path means hours of one path, a
        // different one means several paths at one hour. A last single element counts as the
        // second kind, with one path and one time.
        const bool one_path = k + 1 < last && same_path(k, k + 1);
        py::ssize_t end = k + 1;
        // For the elements A at 12, B at 12 and B at 13, the first run takes A and B at 12. The
        // third has the same path as the one before it, so it ends that run and starts the next. A
        // new element is compared with its neighbour for the path but with the first of the run
        // for the hour.
        while (end < last && end - k < RUN &&
               (one_path ? same_path(k, end) : !same_path(end - 1, end) && same_bits(v[4][k], v[4][end]))) {
            ++end;
        }
        paths.clear();
        times.clear();
        // Declared outside the try so that the handler knows which element was being prepared when
        // an error came.
        py::ssize_t at = k;
        try {
            for (; at < end; ++at) {
                // A run on one path builds the path once, from its first element; otherwise there
                // is one for each element. Building a path can throw, and the failure then carries
                // the index of that element.
                if (!one_path || at == k) paths.emplace_back(ionoplan::GeoPoint{v[0][at], v[1][at]},
                                                             ionoplan::GeoPoint{v[2][at], v[3][at]}, long_path);
                // A UT that is not finite: the single circuit's own failure.
                if (!std::isfinite(v[4][at])) (void)ionoplan::Circuit(month, paths.back(), options).evaluate(v[4][at]);
                // The counterpart of the path line: one time per element on a single path, else a
                // single time. Either way the number of paths times the number of times equals the
                // length of the run.
                if (one_path || at == k) times.push_back(v[4][at]);
            }
            // An error from the batch itself names no element, so it is reported at the first one
            // of the run. Without this reset the index would be one past the run.
            at = k;
            // The result is 1 x n or n x 1, so its flat order is the order of the elements and
            // hours[i] belongs to element k + i in both kinds of run.
            batch.evaluate(paths, times, std::span<ionoplan::CircuitHour>(hours.data(), paths.size() * times.size()));
        } catch (const ionoplan::Error& error) {
            failure.at = at;
            failure.message = error.condition() + index_text(in.shape, at);
            return;
        }
        for (py::ssize_t e = k; e < end; ++e) {
            const std::size_t i = static_cast<std::size_t>(e - k);
            // A run on one path has a single entry at index 0, while otherwise path i belongs to
            // element i. Using i in the first case would read past the end.
            const ionoplan::Path& path = paths[one_path ? 0 : i];
            const ionoplan::CircuitHour& hour = hours[i];
            const float values[7] = {hour.bmuf, hour.muf10, hour.muf90, hour.opmuf,
                                     hour.fot,  hour.hpf,   path.distance_km()};
            for (int q = 0; q < 7; ++q) out.values[q][e] = values[q];
            // Narrowed to the element types of the output arrays. The layer value is stored as the
            // character itself, so the byte can be read back as text.
            out.hops[e] = static_cast<std::int8_t>(hour.basic().hops);
            out.layer[e] = static_cast<char>(hour.basic().layer);
        }
        k = end;
    }
}

// Follows the same stages as evaluate_points: check, broadcast, prepare without the GIL, compute
// on threads, then raise or return. The difference is that the result is a dict and the inputs are
// copied to the full shape.
py::object circuit_call(const ionoplan::CoefficientSet& set, const py::object& tx_lat, const py::object& tx_lon,
                        const py::object& rx_lat, const py::object& rx_lon, int month, const py::object& ut,
                        const py::object& r12, const py::object& flux, bool long_path, float min_elevation,
                        bool high_power, bool limit_dmax, const py::object& r12_v2, const py::object& v2_ratio) {
    month_argument(month);
    const ionoplan::SolarIndex index = index_argument(r12, flux, r12_v2, v2_ratio);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. 0 is allowed and 45 is not.
    if (!(min_elevation >= 0.0f && min_elevation < 45.0f)) {
        bad_argument("min_elevation " + number_text(min_elevation) + " is outside 0..45 degrees");
    }
    ionoplan::CircuitOptions options;
    options.min_elevation_deg = min_elevation;
    options.power = high_power ? ionoplan::PowerClass::Above30dBW : ionoplan::PowerClass::UpTo30dBW;
    options.limit_dmax = limit_dmax;
    // The order must be that of CIRCUIT_INPUT_NAMES and of the indices in evaluate_circuits. It
    // differs from the parameter list, where the month comes before ut.
    const py::object inputs[5] = {tx_lat, tx_lon, rx_lat, rx_lon, ut};
    FloatArray arrays[5];
    for (int a = 0; a < 5; ++a) arrays[a] = float_array<FloatArray>(inputs[a], CIRCUIT_INPUT_NAMES[a]);
    py::module_ numpy = py::module_::import("numpy");
    py::sequence views = numpy.attr("broadcast_arrays")(arrays[0], arrays[1], arrays[2], arrays[3], arrays[4]);
    CircuitInputs in;
    for (int a = 0; a < 5; ++a) {
        // A C-ordered copy of the broadcast view (0-d for scalars).
        in.arrays.push_back(ContiguousFloatArray(views[static_cast<std::size_t>(a)].attr("copy")()));
    }
    // After the broadcast all five arrays have the same shape, so the first one speaks for them.
    in.shape.assign(in.arrays[0].shape(), in.arrays[0].shape() + in.arrays[0].ndim());
    for (py::ssize_t extent : in.shape) in.size *= extent;

    // Filled without the GIL and then only read by the threads, so they share it by reference. It
    // has to outlive them, which it does because over_threads joins before it returns.
    std::optional<ionoplan::CircuitMonth> prepared;
    {
        std::optional<ionoplan::Error> failure;
        {
            py::gil_scoped_release release;
            try {
                prepared.emplace(set, month, index);
            } catch (const ionoplan::Error& error) {
                failure.emplace(error);
            }
        }
        if (failure) raise_preparation_error(*failure);
    }
    // The vector may move its elements as it grows, but the pointers kept in out lead to the NumPy
    // buffers, which do not move with the array objects.
    std::vector<py::array_t<float>> values;
    CircuitOutputs out{};
    for (int q = 0; q < 7; ++q) {
        values.emplace_back(in.shape);
        out.values[q] = values.back().mutable_data();
    }
    py::array_t<std::int8_t> hops(in.shape);
    py::array layer(py::dtype("S1"), in.shape);
    out.hops = hops.mutable_data();
    out.layer = static_cast<char*>(layer.mutable_data());

    PointFailure failure;
    {
        py::gil_scoped_release release;
        // The share of a thread is 64 elements, much smaller than the 2048 points of
        // evaluate_points. With 130 elements at most two threads are used.
        failure = over_threads(in.size, 64, set.thread_count(),
                               [&](py::ssize_t first, py::ssize_t last, PointFailure& part) {
                                   evaluate_circuits(*prepared, in, long_path, options, first, last, out, part);
                               });
    }
    if (!failure.message.empty()) bad_argument(failure.message);

    // Scalars in, scalars out (NumPy's rule for 0-d results).
    auto shaped = [&](const py::object& array) -> py::object {
        // The same rule as in evaluate_points, here applied to each entry of the dict.
        if (in.shape.empty()) return array[py::tuple()];
        return array;
    };
    py::dict result;
    for (int q = 0; q < 7; ++q) result[CIRCUIT_VALUE_NAMES[q]] = shaped(values[static_cast<std::size_t>(q)]);
    result["hops"] = shaped(hops);
    // The S1 array would give Python bytes such as b'F'. The conversion to U1 makes a new array
    // whose elements are str, so a comparison with 'F' works.
    result["layer"] = shaped(layer.attr("astype")("U1"));
    return result;
}

constexpr const char* CIRCUIT_DOC = R"(circuit(tx_lat, tx_lon, rx_lat, rx_lon, month, ut, r12=None, flux=None, long_path=False, min_elevation=3.0, high_power=False, limit_dmax=True, *, r12_v2=None, v2_ratio=None)

The HF circuit from each transmitter to each receiver at each hour by
ITU-R P.533's method: tx_lat, tx_lon, rx_lat, rx_lon (degrees, north and
east positive) and ut (hours) broadcast against each other (many
receivers, many hours), as float32.

    month: 1..12.
    r12, flux: the solar index, exactly one of r12, r12_v2 and flux, as
        for evaluate; r12_v2 (and v2_ratio) a version 2 sunspot number
        instead of r12.
    long_path: the other way round the Earth.
    min_elevation: the lowest elevation of a hop, degrees.
    high_power: a transmitter EIRP above 30 dBW (the operational MUF).
    limit_dmax: dmax limited to 4000 km in the F2 equations.

Returns a dict of arrays of the broadcast shape: bmuf, muf10, muf90, opmuf,
fot, hpf (MHz) and distance_km (float32), hops (int8) and layer ('E' or
'F') of the mode that gives the basic MUF; the same floats as ionpath and
the library. ValueError for a bad argument or a path without a great circle
(closer than 1 km, within 1 km of antipodal), with the index of the
element; FileNotFoundError or CoefficientFileError for the month's file.
The work runs with the GIL released.)";

// Runs once at import. The order matters: the named tuples and the exception class come first,
// because the characteristic table and later calls are built from them.
PYBIND11_MODULE(ionoplan, m) {
    // Every docstring opens with its own call line and says the units there.
    py::options options;
    // Holds as long as the options object lives, so to the end of this function. The bindings
    // below then show only their own text, which starts with the call line.
    options.disable_function_signatures();
    m.doc() = MODULE_DOC;
    m.attr("__version__") = IONOPLAN_VERSION;

    py::object namedtuple = py::module_::import("collections").attr("namedtuple");
    // The module argument sets __module__ of the new class, so its repr and pickling refer to
    // ionoplan and not to the place where namedtuple was called. release() hands the reference to
    // the global handle.
    objects.deciles = namedtuple("Deciles", py::make_tuple("median", "lower", "upper"), py::arg("module") = "ionoplan")
                          .release();
    py::setattr(objects.deciles, "__doc__",
                py::str("foF2 (characteristic 2) at the same points: median, lower decile, upper decile, MHz, "
                        "float32."));
    objects.solar_index =
        namedtuple("SolarIndex", py::make_tuple("r12", "flux", "given"), py::arg("module") = "ionoplan").release();
    py::setattr(objects.solar_index, "__doc__",
                py::str("A settled solar index: r12 the sunspot number in effect (before the foF2 limit of 150), "
                        "flux the 10.7 cm flux in solar flux units, given 'R12' or 'FLUX' (the one that was "
                        "given; the other is derived from it)."));
    // The names are in the order in which characteristic_entry passes its values; the two lists
    // must be changed together.
    objects.characteristic =
        namedtuple("Characteristic",
                   py::make_tuple("number", "label", "name", "unit", "method", "record", "max_order", "levels_r12",
                                  "sunspot_limited", "rounded_to_twentieth", "with_deciles", "print_form", "key"),
                   py::arg("module") = "ionoplan")
            .release();
    py::setattr(objects.characteristic, "__doc__",
                py::str("One row of the characteristic table: number; label (the report heading, 14 characters); "
                        "name; unit ('MHz', 'km' or '' for M(3000)F2 and the map of record 7); method ('map', "
                        "'foe', 'fof1'); record (coefficient record 1..9 of a map, else None); max_order (highest "
                        "longitude order of the geographic functions, maps); levels_r12 (the R12 of the map's two "
                        "activity levels); sunspot_limited (evaluated at min(R12, 150)); rounded_to_twentieth "
                        "(rounded to 0.05); with_deciles (characteristic 2); print_form of the reports ('F6.1', "
                        "'F6.2', 'I6'); key, the name every call takes in place of the number ('fof2', "
                        "'m3000f2', 'foe', ...)."));
    // The module takes a reference of its own. If Python code deletes or replaces the attribute,
    // the handles in objects still point to living classes and calls go on working.
    m.attr("Deciles") = objects.deciles;
    m.attr("SolarIndex") = objects.solar_index;
    m.attr("Characteristic") = objects.characteristic;

    {
        py::dict scope;
        // A class statement takes its __module__ from the __name__ of its globals. With this entry
        // a traceback shows ionoplan.CoefficientFileError.
        scope["__name__"] = "ionoplan";
        py::exec(R"(
class CoefficientFileError(Exception):
    """A monthly coefficient file that is there but cannot be used.

    Attributes: operation (what was being done), file (the file as opened)
    and condition (what is wrong with it, e.g. 'record 4: too short').
    """

    def __init__(self, operation, file, condition):
        super().__init__(f"{operation} {file}: {condition}")
        self.operation = operation
        self.file = file
        self.condition = condition
)",
                 scope);
        // Takes a new reference from the dictionary and keeps it in the global handle, so the
        // class stays alive after the scope object is gone.
        objects.coefficient_file_error = py::object(scope["CoefficientFileError"]).release();
        m.attr("CoefficientFileError") = objects.coefficient_file_error;
    }

    py::list table;
    // Needs objects.characteristic, set above. The rows are collected in a list and then frozen to
    // a tuple, so callers cannot add or remove rows of the published table.
    for (const ionoplan::Characteristic& c : ionoplan::characteristics()) table.append(characteristic_entry(c));
    m.attr("CHARACTERISTICS") = py::tuple(table);
    m.attr("FOF2_SUNSPOT_LIMIT") = ionoplan::FOF2_SUNSPOT_LIMIT;

    // py::vectorize calls the scalar function once for each element of the broadcast inputs and
    // returns a plain number when all inputs are scalars.
    m.def(
        "probability", py::vectorize(ionoplan::frequency_probability), py::arg("f"), py::arg("bmuf"),
        py::arg("muf90"), py::arg("muf10"),
        "probability(f, bmuf, muf90, muf10)\n\nThe probability that frequency f is supported on a day of the "
        "month, from the basic MUF and its deciles (all MHz, float32, broadcast against each other): 0.9 at "
        "MUF90, 0.5 at the BMUF, 0.1 at MUF10; NaN where bmuf is not positive or a decile lies on the wrong "
        "side of it.");
    m.def(
        "characteristic",
        [](const py::object& number) { return characteristic_entry(characteristic_argument(characteristic_number(number))); },
        py::arg("number"),
        "characteristic(number)\n\nThe row of the characteristic table (a Characteristic) for a characteristic "
        "number or name (2 or \"fof2_deciles\"); ValueError when the table does not give it.");

    m.def(
        "settle_solar_index",
        [](const py::object& r12, const py::object& flux, const py::object& r12_v2, const py::object& v2_ratio) {
            return solar_index_tuple(settled_index_argument(r12, flux, r12_v2, v2_ratio));
        },
        py::arg("r12") = py::none(), py::arg("flux") = py::none(), py::kw_only(), py::arg("r12_v2") = py::none(),
        py::arg("v2_ratio") = py::none(),
        R"(settle_solar_index(r12=None, flux=None, *, r12_v2=None, v2_ratio=None)

The solar index as the report programs settle a month record: R12 (sunspot
number) when it is given and not 0, FLUX derived from it as
0.00089 R12^2 + 0.728 R12 + 63.75; else FLUX (10.7 cm flux, solar flux units)
when given and not 0, R12 derived as sqrt(1123 FLUX + 95524) - 408.8; else
R12 = 0 with FLUX 63.75. Returns SolarIndex(r12, flux, given) with the float32
values as Python floats and given 'R12' or 'FLUX'. The foF2 limit of 150 is
not applied here (see FOF2_SUNSPOT_LIMIT). ValueError when a value is not
finite or a given FLUX is below -85.06, for which R12 has no value.

R12 is the version 1 sunspot number the maps were fitted to; r12_v2 gives a
version 2 number (as published since 2015) instead, taken to version 1 by
R12 = v2_ratio x r12_v2 (v2_ratio 0.7 unless given, above 0 and at most 1).)");

    m.def(
        "flux_from_r12", [](float r12) { return ionoplan::flux_from_r12(r12); }, py::arg("r12"),
        "flux_from_r12(r12)\n\nThe 10.7 cm flux (solar flux units) of a sunspot number R12: 0.00089 R12^2 + "
        "0.728 R12 + 63.75, in float32, not clamped.");
    m.def(
        "r12_from_flux", [](float flux) { return ionoplan::r12_from_flux(flux); }, py::arg("flux"),
        "r12_from_flux(flux)\n\nThe sunspot number R12 of a 10.7 cm flux (solar flux units): sqrt(1123 FLUX + "
        "95524) - 408.8, in float32, not clamped (a FLUX below -85.06 gives -408.8).");

    m.def(
        "evaluate",
        [](const py::object& characteristic, int month, const py::object& ut, const py::object& lat, const py::object& lon,
           const py::object& r12, const py::object& flux, const py::object& r12_v2, const py::object& v2_ratio) {
            // Placed before the evaluation so that a map characteristic gets a message pointing to
            // CoefficientSet and not an error about a missing file.
            closed_form_argument(characteristic);
            return evaluate_points(closed_form_set(), characteristic, month, ut, lat, lon, r12, flux, r12_v2, v2_ratio);
        },
        py::arg("characteristic"), py::arg("month"), py::arg("ut"), py::arg("lat"), py::arg("lon"),
        py::arg("r12") = py::none(), py::arg("flux") = py::none(), py::kw_only(), py::arg("r12_v2") = py::none(),
        py::arg("v2_ratio") = py::none(),
        (EVALUATE_CALL +
         std::string("foE (15) or foF1 (17), which need no coefficient files, at each point, in MHz; as\n"
                     "CoefficientSet.evaluate. ValueError for any other characteristic.\n\n") +
         EVALUATE_DOC)
            .c_str());
    m.def(
        "grid",
        [](const py::object& characteristic, int month, const py::object& ut, const py::object& lat, const py::object& lon,
           const py::object& r12, const py::object& flux, const py::object& r12_v2, const py::object& v2_ratio) {
            // The same filter as for evaluate. The month and the solar index are checked after it,
            // inside evaluate_grid.
            closed_form_argument(characteristic);
            return evaluate_grid(closed_form_set(), characteristic, month, ut, lat, lon, r12, flux, r12_v2, v2_ratio);
        },
        py::arg("characteristic"), py::arg("month"), py::arg("ut"), py::arg("lat"), py::arg("lon"),
        py::arg("r12") = py::none(), py::arg("flux") = py::none(), py::kw_only(), py::arg("r12_v2") = py::none(),
        py::arg("v2_ratio") = py::none(),
        (GRID_CALL +
         std::string("foE (15) or foF1 (17), which need no coefficient files, on a grid, in MHz; as\n"
                     "CoefficientSet.grid. ValueError for any other characteristic.\n\n") +
         GRID_DOC)
            .c_str());

    py::class_<ionoplan::CoefficientSet>(m, "CoefficientSet", R"(CoefficientSet(folder=None, threads=0, set=None)

A folder of monthly coefficient files DISKBJAN.KVD .. DISKBDEC.KVD (kvdtool
build makes them). A folder that is missing raises FileNotFoundError when
the set is made (NotADirectoryError when it is a file); the files are read
later: each month's file is read and checked once, the first time the month
is used, and kept; a missing or unusable file raises at every use of its
month.

    folder: str or os.PathLike; "" is the current directory. Without it the
        folder is found as the suite's programs find theirs:
        set (below) when given; else the environment variable
        IONOPLAN_COEFF_DIR when set and not empty; else the current directory
        when it holds a DISKBxxx.KVD; else the installed its set,
        PREFIX/share/ionoplan/its of the prefix this module is installed in
        (found from the module's own file); else, for the module of a build
        tree, that tree's its set. FileNotFoundError, naming every place
        searched, when none applies.
    set: "its", "itu" or "ursi": that installed (or build tree's) set
        instead of a folder (ValueError for another name).
    threads: threads of grid (the calling one included) and of large
        evaluate calls, 0..1024 (ValueError outside); 0 takes every core.
        When fewer can be started, the set runs with those (thread_count).

Every method may be called from several Python threads at once; the work
runs with the GIL released.)")
        .def(py::init([](const py::object& folder, const py::int_& threads, const py::object& set) {
                 // Any Python int is taken and checked here, so that -1 or
                 // 2**31 is a ValueError naming the range.
                 int overflow = 0;
                 const long long wanted = PyLong_AsLongLongAndOverflow(threads.ptr(), &overflow);
                 // Checked as a 64-bit number before the cast to unsigned below, where -1 would
                 // turn into 4294967295. An int beyond 64 bits is known only by the overflow flag,
                 // and its value cannot be shown, hence the different text.
                 if (overflow != 0 || wanted < 0 || wanted > static_cast<long long>(ionoplan::CoefficientSet::MAX_THREADS)) {
                     bad_argument("threads must be 0..1024 (0: every core), not " +
                                  (overflow != 0 ? std::string("a number that large") : std::to_string(wanted)));
                 }
                 std::optional<std::filesystem::path> given_folder;
                 std::optional<std::string> given_set;
                 // None stays an empty optional, which module_coefficient_folder tells apart from
                 // a folder or set that was given. The cast takes a str or an os.PathLike and
                 // raises for other types.
                 if (!folder.is_none()) given_folder = folder.cast<std::filesystem::path>();
                 if (!set.is_none()) given_set = set.cast<std::string>();
                 try {
                     // pybind11 takes ownership of the returned pointer and deletes the set with
                     // its Python object. The folder is resolved inside the try as well, so
                     // library errors from the lookup are mapped in the same way as those from the
                     // constructor.
                     return new ionoplan::CoefficientSet(module_coefficient_folder(given_folder, given_set),
                                                         static_cast<unsigned>(wanted));
                 } catch (const ionoplan::Error& error) {
                     raise_preparation_error(error);
                 }
             }),
             py::arg("folder") = py::none(), py::arg("threads") = 0, py::arg("set") = py::none())
        .def_property_readonly(
            "folder", [](const ionoplan::CoefficientSet& set) { return set.folder().string(); },
            "The folder as given (str).")
        .def_property_readonly("thread_count", &ionoplan::CoefficientSet::thread_count,
                               "Threads that grid uses, the calling thread included (fewer than asked when no\n"
                               "more could be started).")
        .def(
            "month_file",
            [](const ionoplan::CoefficientSet& set, int month) {
                month_argument(month);
                return set.month_file(month).string();
            },
            py::arg("month"), "month_file(month)\n\nThe file of a month 1..12 as it is opened (folder/DISKBJAN.KVD).")
        .def(
            "load_month",
            [](const ionoplan::CoefficientSet& set, int month) {
                month_argument(month);
                // The same pattern as in prepare: the error is stored while the GIL is released
                // and raised once it is held again. Other Python threads can run while the file is
                // read.
                std::optional<ionoplan::Error> failure;
                {
                    py::gil_scoped_release release;
                    try {
                        set.load_month(month);
                    } catch (const ionoplan::Error& error) {
                        failure.emplace(error);
                    }
                }
                if (failure) raise_preparation_error(*failure);
            },
            py::arg("month"),
            "load_month(month)\n\nReads and checks a month's file (1..12) now, if it has not been read yet. "
            "FileNotFoundError when it is missing, CoefficientFileError when it is not a coefficient file; the "
            "failures of single records are raised when their characteristic is used.")
        .def("evaluate", &evaluate_points, py::arg("characteristic"), py::arg("month"), py::arg("ut"),
             py::arg("lat"), py::arg("lon"), py::arg("r12") = py::none(), py::arg("flux") = py::none(), py::kw_only(),
             py::arg("r12_v2") = py::none(), py::arg("v2_ratio") = py::none(), (EVALUATE_CALL + EVALUATE_DOC).c_str())
        .def("grid", &evaluate_grid, py::arg("characteristic"), py::arg("month"), py::arg("ut"), py::arg("lat"),
             py::arg("lon"), py::arg("r12") = py::none(), py::arg("flux") = py::none(), py::kw_only(),
             py::arg("r12_v2") = py::none(), py::arg("v2_ratio") = py::none(), (GRID_CALL + GRID_DOC).c_str())
        .def("circuit", &circuit_call, py::arg("tx_lat"), py::arg("tx_lon"), py::arg("rx_lat"), py::arg("rx_lon"),
             py::arg("month"), py::arg("ut"), py::arg("r12") = py::none(), py::arg("flux") = py::none(),
             py::arg("long_path") = false, py::arg("min_elevation") = 3.0f, py::arg("high_power") = false,
             py::arg("limit_dmax") = true, py::kw_only(), py::arg("r12_v2") = py::none(),
             py::arg("v2_ratio") = py::none(), CIRCUIT_DOC)
        .def("__repr__", [](const ionoplan::CoefficientSet& set) {
            // The folder goes through Python's repr, so quotes and backslashes in it are escaped.
            // The text looks like ionoplan.CoefficientSet('build/coeff', threads=8), with the
            // number of threads in use and not the number asked for.
            return "ionoplan.CoefficientSet(" + py::repr(py::str(set.folder().string())).cast<std::string>() +
                   ", threads=" + std::to_string(set.thread_count()) + ")";
        });
}
