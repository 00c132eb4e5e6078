#pragma once
// The swell of a linear swell test's sample: its length change against its
// dry length, wherever it is computed: the live window and its chart, the
// main window's grid and charts, the CSV report and the workbooks. Both
// lengths in one unit (inches as stored).

namespace swell {

// As a fraction: the grid, the CSV report and the workbooks write it with a
// per-cent mask ("0.#%"), which shows it times 100.
inline double SwellFraction(double lengthChange, double sampleLength) { return lengthChange / sampleLength; }

// As a per cent: the live window and the charts.
inline double SwellPercent(double lengthChange, double sampleLength) {
    return SwellFraction(lengthChange, sampleLength) * 100.0;
}

}  // namespace swell
