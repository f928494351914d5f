/*
 * Sorts a grabbed pixel into one of the fixture colours: black is tested first, then the solid
 * colour with a wide tolerance, then either checker colour with a narrow one. NameOf gives each
 * verdict a word for test messages.
 */
#include "support/seencolour.h"

#include "support/fixtures.h"

#include <cstdlib>

SeenColour SeenColourOf(const QColor& c) {
    const auto near = [&c](const QColor& e, int tolerance) {
        return std::abs(c.red() - e.red()) <= tolerance &&
               std::abs(c.green() - e.green()) <= tolerance &&
               std::abs(c.blue() - e.blue()) <= tolerance;
    };
    // Black comes first, so a pixel with every channel below 30 reads as black even when it also
    // lies near a fixture colour.
    if (c.red() < 30 && c.green() < 30 && c.blue() < 30)
        return SeenColour::Black;
    // The solid colour is JPEG coded, a few steps off.
    if (near(FixtureSolidColour, 24))
        return SeenColour::Solid;
    if (near(FixtureCheckerColours[0], 8) || near(FixtureCheckerColours[1], 8))
        return SeenColour::Checker;
    return SeenColour::Other;
}

QString NameOf(SeenColour seen) {
    switch (seen) {
    case SeenColour::Black:
        return QStringLiteral("black");
    case SeenColour::Solid:
        return QStringLiteral("solid");
    case SeenColour::Checker:
        return QStringLiteral("checker");
    case SeenColour::Other:
        break;
    }
    return QStringLiteral("other");
}
