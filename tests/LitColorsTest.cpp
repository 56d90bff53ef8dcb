/*
 * Runs one read-back check over both a light and a material through their common base TLitColors.
 * A table of member function pointers drives it: one loop writes the components, a second reads
 * them, and the table order ties each component to its value.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <cstddef>

#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"

namespace {

// The pointers belong to the base class, so one entry serves both kinds of object.
struct TComponent {
    const char* name;
    float (TLitColors::*get)() const;
    void (TLitColors::*set)(float);
};

const TComponent kComponents[] = {
    {"AmbientRed", &TLitColors::AmbientRed, &TLitColors::SetAmbientRed},
    {"AmbientGreen", &TLitColors::AmbientGreen, &TLitColors::SetAmbientGreen},
    {"AmbientBlue", &TLitColors::AmbientBlue, &TLitColors::SetAmbientBlue},
    {"AmbientAlpha", &TLitColors::AmbientAlpha, &TLitColors::SetAmbientAlpha},
    {"DiffuseRed", &TLitColors::DiffuseRed, &TLitColors::SetDiffuseRed},
    {"DiffuseGreen", &TLitColors::DiffuseGreen, &TLitColors::SetDiffuseGreen},
    {"DiffuseBlue", &TLitColors::DiffuseBlue, &TLitColors::SetDiffuseBlue},
    {"DiffuseAlpha", &TLitColors::DiffuseAlpha, &TLitColors::SetDiffuseAlpha},
    {"SpecularRed", &TLitColors::SpecularRed, &TLitColors::SetSpecularRed},
    {"SpecularGreen", &TLitColors::SpecularGreen, &TLitColors::SetSpecularGreen},
    {"SpecularBlue", &TLitColors::SpecularBlue, &TLitColors::SetSpecularBlue},
    {"SpecularAlpha", &TLitColors::SpecularAlpha, &TLitColors::SetSpecularAlpha},
};

}  // namespace

// Each of the twelve properties of the colour record a light and a material share writes and
// reads its own component: written all with distinct values, each reads back its own.
TEST(LitColors, ColourPropertiesAddressTheirOwnComponent) {
    QObject owner;
    TMyLight light(&owner);
    TMyMaterial material(&owner);
    for (auto [kind, colors] : {std::pair<const char*, TLitColors*>{"light", &light},
                                std::pair<const char*, TLitColors*>{"material", &material}}) {
        // Entry i receives 0.05 * (i + 1): AmbientRed 0.05, SpecularAlpha 0.6. Starting at 1 keeps
        // zero, the value of a new light, out of the set.
        for (std::size_t i = 0; i < std::size(kComponents); ++i) {
            (colors->*kComponents[i].set)(0.05f * float(i + 1));
        }
        // Reading waits until the writing is finished, so a setter that overwrote an earlier
        // component would be noticed. The same float expression is evaluated again, hence the
        // exact comparison.
        for (std::size_t i = 0; i < std::size(kComponents); ++i) {
            EXPECT_EQ((colors->*kComponents[i].get)(), 0.05f * float(i + 1))
                << kind << " " << kComponents[i].name;
        }
    }
}
