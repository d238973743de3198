#pragma once
// Types that the script bridge names in registered delegate signatures; this subsystem fills
// them in.

// The player of vertex animation baked into textures.
class AnimationPlayer;
