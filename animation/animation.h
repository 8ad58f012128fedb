#pragma once
// Animations: a document drawn N times, one or more of its settings going
// from a first to a last value, into an animated WebP or GIF or a sequence of
// PNGs. Each frame is the picture RenderDocument draws for the document with
// those settings' texts set to the frame's values.
//
//   TAnimation animation;
//   std::string err = ReadAnimated("alfa=0..360", doc, animation.Animated); // "" or what is wrong
//   animation.Frames = 60;
//   TDocument third = FrameDocument(doc, animation, 2); // --alfa 12.203389830508474
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"

// One setting that moves: a field (alfa, beta, light-alfa, light-beta, dist)
// or a parameter of the document, by its name.
struct TAnimated {
    std::string What;
    double From = 0, To = 0;
};

struct TAnimation {
    std::vector<TAnimated> Animated;
    int32_t Frames = 0;
    double Fps = 25;
};

inline constexpr int32_t MaxFrames = 10000;
inline constexpr double MaxFps = 100; // GIF counts the delay in hundredths of a second

// The settings of the view and the light that may move, by their options'
// names, in the order a choice lists them (a parameter may move too).
std::vector<std::string> AnimatedFields();
// WHAT=FROM..TO added to animated; "" or what is wrong (an unknown WHAT, one
// given twice, FROM..TO malformed). A parameter must be one of doc's.
std::string ReadAnimated(const std::string& text, const TDocument& doc, std::vector<TAnimated>& animated);
// "" or what is wrong with a frame count or frames a second given as text.
std::string ReadFrames(const std::string& text, int32_t& frames);
std::string ReadFps(const std::string& text, double& fps);

// The value of a at frame (0 .. frames - 1): From at the first, To at the
// last, evenly between.
double FrameValue(const TAnimated& a, int32_t frame, int32_t frames);
// doc with each animated setting's text set to its value at frame (the
// shortest text that reads back as that double).
TDocument FrameDocument(const TDocument& doc, const TAnimation& animation, int32_t frame);
