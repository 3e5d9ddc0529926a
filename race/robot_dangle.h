// The vector arithmetic of the robots' swing chains, shared with the course
// spline, the ground contact and the wall code: three-float vectors whose
// every component goes through the FPU as the game's code sends it.
#pragma once

#include "bridge/course_probe.h"
#include "bridge/x87.h"

namespace velora::platform {

struct Dangle {
    // a - b per axis, each difference rounded to single as the game's x87
    // rounds it and then stored.
    static driving::CourseProbe sub(const driving::CourseProbe& a, const driving::CourseProbe& b) {
        using driving::X87;
        return {(X87(a.x) - X87(b.x)).stored(), (X87(a.y) - X87(b.y)).stored(), (X87(a.z) - X87(b.z)).stored()};
    }
    // a + b per axis, rounded and stored as sub.
    static driving::CourseProbe add(const driving::CourseProbe& a, const driving::CourseProbe& b) {
        using driving::X87;
        return {(X87(a.x) + X87(b.x)).stored(), (X87(a.y) + X87(b.y)).stored(), (X87(a.z) + X87(b.z)).stored()};
    }
    // a x k per axis, rounded and stored as sub.
    static driving::CourseProbe scale(const driving::CourseProbe& a, float k) {
        using driving::X87;
        return {(X87(a.x) * X87(k)).stored(), (X87(a.y) * X87(k)).stored(), (X87(a.z) * X87(k)).stored()};
    }
};

}  // namespace velora::platform
