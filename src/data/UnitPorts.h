#pragma once
// The number of units the program serves, and the unit port lines of the
// settings file, as the test container (its menus, a unit window's port) and
// the calibration window read them: lines 1 to kUnitCount of "initial.txt" in
// the data folder hold the serial port number of units 1 to kUnitCount, one
// number per line (0: no such unit). They are read by the one rule of
// the settings file (ReadPortLines, data/Settings.h): the whole file, split
// as the start-up splits it; the file is opened, read and closed by each
// call.

#include <QString>
#include <array>
#include <functional>
#include <stdexcept>

namespace unit {

// A run-time error of reading the port lines: the settings file's own
// (53 "File not found", 75 "Path/File access error", 70 "Permission
// denied"), 62 "Input past end of file" (fewer lines
// than asked for), and the refusals of the port lines' one rule
// (ReadPortLine, data/Settings.h): 13 "Type mismatch" (a line that does not
// begin with a number), 380 "Invalid property value" (a port outside 0 to 20).
class PortFileError : public std::runtime_error {
public:
    PortFileError(int number, const QString& description);
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

// How many units the program serves: the port lines of the settings file, the
// container's menu entries, the lines of the calibration files, every list
// kept per unit.
inline constexpr int kUnitCount = 8;
// One entry per unit by its number, 1 .. kUnitCount; slot 0 is not used.
template <class T>
using PerUnit = std::array<T, kUnitCount + 1>;

// Reads the port lines of units 1 .. lastUnit in order and calls
// each(unit, port) after each one; stops at the first failure, which is
// raised (the units before it have been handed out). A port is read by
// ReadPortLine: the line's leading number taken to the nearest whole number
// (halves to even), 0 for an empty line.
void ReadUnitPorts(int lastUnit, const std::function<void(int unit, int port)>& each);

// The port of one unit (1 .. kUnitCount): the value of its line, read as above.
int ReadUnitPort(int unitNumber);

}  // namespace unit
