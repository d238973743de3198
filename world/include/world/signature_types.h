#pragma once
// Types that the script bridge names in registered delegate signatures; the world map fills
// them in.

class KingdomLoadSmoothProducer {
 public:
  struct Data;
};
struct GridCoord;
