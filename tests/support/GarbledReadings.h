#pragma once
// Readings that line noise garbled, among frames over a safety limit, as the
// reply readers and every unit window's tests feed them: fourteen frames over
// the limit, the 3rd and the 7th with their temperature or pressure garbled
// ("1Z0.0", "15O0", blank). A garbled frame is spoilt: it neither counts
// towards the trip nor ends the run of frames over the limit, so the trip
// comes with the tenth good frame, the 12th.

namespace testing_support {

struct GarbledReadingSeries {
    const char* what;
    bool overTemperature;  // the limit passed: the temperature's, else the pressure's
    const char* overTemp;  // a frame over the limit
    const char* overPress;
    const char* garbledTemp;  // a garbled frame whose leading digits read within the limit
    const char* garbledPress;
};

inline constexpr GarbledReadingSeries kGarbledReadingSeries[] = {
    {"over-temperature", true, "650", "100", "1Z0.0", "100"},
    {"over-temperature, blank", true, "650", "100", "", "100"},
    {"over-pressure", false, "75", "31000", "75", "15O0"},
    {"over-pressure, blank", false, "75", "31000", "75", " "},
};

inline constexpr int kGarbledSeriesFrames = 14;
inline constexpr int kGarbledSeriesTripAt = 12;
inline constexpr bool garbledFrameAt(int frame) { return frame == 3 || frame == 7; }

}  // namespace testing_support
