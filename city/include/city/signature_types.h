#pragma once
// Types that the script bridge names in registered delegate signatures; this subsystem fills
// them in.

// The player of vertex animation baked into textures.
class AnimationPlayer;

namespace Tolvane {
// The cutscene player, which the bridge also knows by its older name.
class PlotReel;
using PlotTimeline = PlotReel;
}  // namespace Tolvane
