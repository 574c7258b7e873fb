#pragma once
// The nitro tank on the HUD's nitro button: the gauge ring, the full-tank glow and the tank
// behaviour itself.

class HUDButton;
class HUDButtonScreen;

namespace content {

void AddNitroTank(HUDButton& button, HUDButtonScreen* hud);

}  // namespace content
