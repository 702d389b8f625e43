#include "sound/BellPlan.h"

BellPlan planBell(BellPlatform platform, const XBellSettings &x)
{
    switch (platform) {
    case BellPlatform::Silent:
        return {};
    case BellPlatform::Wayland:
        // No bell in the protocol: the sound theme's, or silence without a server.
        return {BellPlan::X::None, true, false};
    case BellPlatform::X11:
        break;
    }
    // The user turned the bell off: nothing sounds, but listeners still learn of it.
    if (x.bellPercent <= 0)
        return {BellPlan::X::NotifyOnly, false, false};
    // A desktop plays the bell (its alert sound, its visual bell): leave it to it.
    if (!x.audibleBell)
        return {BellPlan::X::Ring, false, false};
    // Nobody does: the core bell would reach only the hardware bell. Play the
    // theme's bell as on Wayland, and tell listeners without sounding the
    // hardware bell too.
    return {BellPlan::X::NotifyOnly, true, true};
}
