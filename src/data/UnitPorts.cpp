/*
 * Walks the settings file's port lines, hands each port read to the callback in unit order, then
 * turns a read failure into a PortFileError.
 */
#include "data/UnitPorts.h"

#include "data/Settings.h"

namespace unit {

PortFileError::PortFileError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

void ReadUnitPorts(int lastUnit, const std::function<void(int, int)>& each) {
    const PortLines read = ReadPortLines(lastUnit);
    for (int u = 1; u <= int(read.ports.size()); ++u)
        if (each) each(u, read.ports[size_t(u - 1)]);
    if (!read.ok()) throw PortFileError(read.failure.number, read.failure.description);
}

int ReadUnitPort(int unitNumber) {
    int port = 0;
    // Every line up to the asked unit is read, so a failure on any earlier line throws here too.
    ReadUnitPorts(unitNumber, [&](int u, int p) {
        if (u == unitNumber) port = p;
    });
    return port;
}

}  // namespace unit
