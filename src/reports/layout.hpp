#pragma once

// A laid-out report: pages of filled boxes, rules, texts and pictures, every
// position in millimetres from the page's top left corner. The layout decides
// where things go and how they look; the renderer (pdf.hpp) only draws.

#include <cstdint>
#include <string>
#include <vector>

namespace dero::reports {

struct Box {
    double left = 0, top = 0, width = 0, height = 0;  // mm

    bool operator==(const Box&) const = default;
};

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;

    bool operator==(const Colour&) const = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kMaroon{0x80, 0, 0};
inline constexpr Colour kGrey{0x80, 0x80, 0x80};

enum class Align { Left, Centre, Right };

struct Element {
    enum class Kind {
        Fill,     // box filled with colour
        Rule,     // horizontal line along the box's top, `rule_width` mm thick
        Text,     // text in the box, clipped to it
        Picture,  // picture (JPEG or PNG bytes) fitted into the box, aspect kept
    };
    Kind kind = Kind::Text;
    Box box;
    Colour colour = kBlack;
    // Text
    std::string text;
    double font_px = 11;  // pixels at 96 dpi (11 px = 8.25 pt)
    bool bold = false;
    Align align = Align::Left;
    bool centre_vertically = false;
    bool word_wrap = true;  // break between words; lines below the box are clipped
    // Rule
    double rule_width = 0;
    // Picture
    const std::vector<std::uint8_t>* picture = nullptr;
};

struct Page {
    std::vector<Element> elements;  // in drawing order
};

inline constexpr double kPageWidth = 210.0;  // A4 portrait, mm
inline constexpr double kPageHeight = 297.0;

// Millimetres per pixel at 96 dpi, and the point size of a pixel height.
inline constexpr double kMmPerPixel = 25.4 / 96.0;
inline constexpr double points_of_pixels(double px) {
    return px * 72.0 / 96.0;
}

}  // namespace dero::reports
