#include "sound/BellPlan.h"

BellPlan planBell(BellPlatform platform, const BellSettings &settings)
{
    BellPlan plan;
    switch (platform) {
    case BellPlatform::Silent:
        break;
    case BellPlatform::Wayland:
        // The desktop's own bell where the compositor has one; else the sound
        // theme's, or silence without a sound server.
        plan.systemBell = settings.systemBell;
        plan.soundTheme = !settings.systemBell;
        break;
    case BellPlatform::X11:
        if (!settings.audibleBell) {
            // A desktop plays the bell (its alert sound, its visual bell, or
            // nothing at volume 0): leave it to it.
            plan.x = BellPlan::X::Ring;
        } else {
            // Nobody does: the core bell would reach only the hardware bell.
            // Play the theme's bell as on Wayland, and tell listeners without
            // sounding the hardware bell too.
            plan.x = BellPlan::X::NotifyOnly;
            plan.soundTheme = true;
            plan.hardwareBellWithoutServer = true;
        }
        break;
    }
    return plan;
}
