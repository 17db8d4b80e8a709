// The characteristic record shared by the report programs.
#pragma once

#include <cstdint>

#include "input_file.h"

// Return code of a run that ends at a rejected request (both report programs).
inline constexpr int REQUEST_REJECTED_CODE = 66;

struct MapRequest {
    int32_t characteristic;  // a number of the characteristic table
    int32_t continuation;    // 1 new grid/place, 2 new month/index, 3 new request; else the end
};

// Columns 1-5 characteristic, 6-10 continuation (integers; 11-15 ignored).
void read_map_request(InputDataFile& input, MapRequest& request);

// Continuation code after the maps of a request: above 4 counts as 4; 1, 2
// and 3 name the next reading point, anything else ends the run.
enum class Continuation { NewGrid = 1, NewMonth = 2, NewRequest = 3, EndOfRun = 4 };
Continuation continuation_of(int32_t code);
