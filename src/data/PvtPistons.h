#pragma once
// The pistons of a PVT cell: the cell length and the piston radius of each,
// as the PVT test's information holds them (the texts the new-test dialog
// puts in its boxes when the piston is picked), and the radius as a number
// for the density (a PVT window's radius before its test is set up is the
// large piston's).

#include <QString>

namespace pvtpiston {

struct Piston {
    QString cellLength;  // in.
    QString radius;      // cm
    double RadiusCm() const { return radius.toDouble(); }
};

inline const Piston kLarge{QStringLiteral("4.0"), QStringLiteral("2.4772389")};
inline const Piston kSmall{QStringLiteral("3.875"), QStringLiteral("0.7239")};

}  // namespace pvtpiston
