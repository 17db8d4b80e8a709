// Where things stand on a picture, in centimetres from the lower left
// corner of the page. A white page of exactly PAGE_WIDTH_CM is laid under
// everything, so the picture is that wide and a PNG of W pixels is drawn at
// W / 10 dots per inch (the page is 10 inches wide).
//
// World map: Robinson projection (a compromise projection that keeps the
// world's shapes and areas recognisable; parallels are straight lines, so
// along the equator the longitude runs linearly across the map), centred on
// the middle longitude of the region, MAP_WIDTH_CM wide and centred on the
// page (a region that would be taller than MAP_MAX_HEIGHT_CM is drawn
// narrower); its height follows from the region. The colour bar lies
// centred under the map.
//
// Station table: months across, UT down (local mean time on the right-hand
// axis), TABLE_WIDTH_CM by TABLE_HEIGHT_CM, the colour bar upright on its
// right.
#pragma once

namespace ionoplan::ionmap::layout {

inline constexpr double PAGE_WIDTH_CM = 25.4;
inline constexpr double PAGE_WIDTH_INCH = 10.0;

inline constexpr double MAP_WIDTH_CM = 22.0;
inline constexpr double MAP_LEFT_CM = 0.5 * (PAGE_WIDTH_CM - MAP_WIDTH_CM);  // of a map of full width
inline constexpr double MAP_BOTTOM_CM = 4.0;   // room for the colour bar and the note under the map
inline constexpr double MAP_TOP_CM = 2.2;      // room for the title and the subtitle
inline constexpr double MAP_MAX_HEIGHT_CM = 16.0;  // a taller region is drawn narrower

inline constexpr double BAR_LENGTH_CM = 16.0;
inline constexpr double BAR_THICKNESS_CM = 0.45;
inline constexpr double BAR_CENTRE_Y_CM = 2.3;  // centre line of the bar, from the page bottom

inline constexpr double TABLE_LEFT_CM = 2.4;
inline constexpr double TABLE_WIDTH_CM = 17.0;
inline constexpr double TABLE_HEIGHT_CM = 12.0;
inline constexpr double TABLE_BOTTOM_CM = 1.6;
inline constexpr double TABLE_TOP_CM = 2.2;
inline constexpr double TABLE_BAR_GAP_CM = 2.2;  // room for the local-time axis on the table's right

}  // namespace ionoplan::ionmap::layout
