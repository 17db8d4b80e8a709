// Small, well-formed coefficient files for the fuzz targets of the report
// programs' readers, so that the values those readers take reach the maps.
// The coefficients are made up (a constant term and small terms elsewhere);
// they hold no published data.
#pragma once

namespace fuzz {

// Writes DISKBJAN.KVD .. DISKBDEC.KVD, nine map records each, into the
// work folder.
void write_synthetic_coefficient_files();

}  // namespace fuzz
