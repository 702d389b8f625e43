#pragma once

// Whether a monitor of the GNOME session whose bus is at sessionBusAddress (as
// in DBUS_SESSION_BUS_ADDRESS) runs at a fractional scale, 125 % or 150 % say,
// as mutter's display configuration reports it. False when the bus or mutter
// does not answer within half a second.
bool gnomeScaleIsFractional(const char *sessionBusAddress);
