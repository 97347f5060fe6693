#pragma once
// The program-wide measuring unit of a test: a fixed number of twips per unit, or no unit
// object at all. Installed for the double's lifetime; what was installed before comes back.

#include <optional>

#include "src/db/CaptionFormat.h"

class FixedUnit final : public CaptionFormat::UnitTwipsSource {
public:
    explicit FixedUnit(std::optional<double> twips = std::nullopt) : m_twips(twips) {}
    std::optional<double> TwipsPerThis() const override { return m_twips; }
    void Set(std::optional<double> twips) { m_twips = twips; }

private:
    std::optional<double> m_twips;
    core::ScopedInstall<CaptionFormat::UnitTwipsSource> m_installed{CaptionFormat::UnitTwipsSeat(), *this};
};
