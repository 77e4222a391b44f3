/*
 * Builds two complete palettes from fixed colours. lightPalette() first gives each role one colour
 * in all three groups, then overrides some Disabled entries; framePalette() starts from that
 * result and changes only Window and WindowText. The order matters in both, because setAllGroups()
 * also writes the Disabled group and would erase an override made earlier.
 */
#include "ui/WindowPalette.h"

#include <QColor>

namespace {

void setAllGroups(QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
}

} // namespace

QPalette lightPalette() {
    QPalette palette;
    const QColor black(Qt::black), white(Qt::white);
    setAllGroups(palette, QPalette::Window, QColor(240, 240, 240));
    setAllGroups(palette, QPalette::WindowText, black);
    setAllGroups(palette, QPalette::Base, white);
    setAllGroups(palette, QPalette::AlternateBase, QColor(233, 233, 233));
    setAllGroups(palette, QPalette::Text, black);
    setAllGroups(palette, QPalette::Button, QColor(225, 225, 225));
    setAllGroups(palette, QPalette::ButtonText, black);
    setAllGroups(palette, QPalette::BrightText, white);
    setAllGroups(palette, QPalette::Light, white);
    setAllGroups(palette, QPalette::Midlight, QColor(227, 227, 227));
    setAllGroups(palette, QPalette::Mid, QColor(160, 160, 160));
    setAllGroups(palette, QPalette::Dark, QColor(160, 160, 160));
    setAllGroups(palette, QPalette::Shadow, QColor(105, 105, 105));
    setAllGroups(palette, QPalette::Highlight, QColor(0, 120, 215));
    setAllGroups(palette, QPalette::HighlightedText, white);
    setAllGroups(palette, QPalette::Link, QColor(0, 0, 238));
    setAllGroups(palette, QPalette::LinkVisited, QColor(85, 26, 139));
    setAllGroups(palette, QPalette::ToolTipBase, QColor(255, 255, 225));
    setAllGroups(palette, QPalette::ToolTipText, black);
    setAllGroups(palette, QPalette::PlaceholderText, QColor(109, 109, 109));
    // Disabled text stays readable on the light pages: contrast above 4.5 to 1.
    const QColor disabledText(109, 109, 109);
    // By the WCAG formula grey 109 has a luminance of about 0.153 and the page's 240 about 0.871:
    // (0.871 + 0.05) / (0.153 + 0.05) gives roughly 4.54.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // A disabled field takes the page's own grey in place of white, and a selection in it loses
    // its blue.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(160, 160, 160));
    return palette;
}

QPalette framePalette() {
    QPalette palette = lightPalette();
    setAllGroups(palette, QPalette::Window, QColor(80, 80, 80));
    setAllGroups(palette, QPalette::WindowText, Qt::white);
    // Must follow the line above: disabled text goes from the light palette's 109 to white there,
    // and only then to 190, dimmer than enabled text but still light on the dark 80.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(190, 190, 190));
    return palette;
}
