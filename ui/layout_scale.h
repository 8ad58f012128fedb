#pragma once
// The control panel is laid out in pixels as designed at 96 dots per inch.
// At a larger font DPI (120, 144, 192) every position, size and font height
// grows by the same factor, so that the text keeps its room beside the
// fields; at 96 and below the design stands pixel for pixel.
//
//   const TLayoutScale scale(widget->logicalDpiY());
//   button->setGeometry(scale(268), scale(162), scale(40), scale(20));
class TLayoutScale {
public:
    static constexpr int DesignDpi = 96;

    explicit TLayoutScale(int logicalDpi) : dpi_(logicalDpi > DesignDpi ? logicalDpi : DesignDpi) {}
    // Rounded half away from zero, in integers, so that 96 gives every value back.
    int operator()(int designed) const
    {
        const long long scaled = 2LL * designed * dpi_;
        return static_cast<int>((scaled + (scaled >= 0 ? DesignDpi : -DesignDpi)) / (2LL * DesignDpi));
    }

private:
    int dpi_;
};
