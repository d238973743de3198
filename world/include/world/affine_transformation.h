#pragma once
// Maps points between two planes piece by piece, through two matching lists of triangles.
#include <memory>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace Tolvane {

struct BarycentricCoordinates {
  engine::Vector2 _a, _b, _c;
  float _s = 0;

  // Corners closer than 1e-5 count as one point.
  void SetTriangle(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);
  bool IsTriangle() const { return isTriangle_; }
  engine::Vector3 CalcBarycentricPos(engine::Vector2 p) const;
  engine::Vector2 CalcCartesianPos(engine::Vector3 v) const;
  // Every weight in [0, 1]; NaN fails.
  static bool InTriangle(engine::Vector3 v);
  static float S(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);

 private:
  bool isTriangle_ = false;
};

class AffineTransformation {
 public:
  // Points three at a time; false (the list as far as it got) for a count not a multiple of 3,
  // which leaves the list as it was, or at the first degenerate triple.
  bool SetSrcTringles(const std::vector<engine::Vector2>* plist) { return Fill(plist, m_SrcList); }
  bool SetDstTringles(const std::vector<engine::Vector2>* plist) { return Fill(plist, m_DstList); }
  // Through the first triangle holding the point; false and (0, 0) when none does or the
  // lists differ in count.
  bool Src2Dst(engine::Vector2 inputP, engine::Vector2& outP) const { return Map(m_SrcList, m_DstList, inputP, outP); }
  bool Dst2Src(engine::Vector2 inputP, engine::Vector2& outP) const { return Map(m_DstList, m_SrcList, inputP, outP); }

 private:
  static bool Fill(const std::vector<engine::Vector2>* plist, std::unique_ptr<std::vector<BarycentricCoordinates>>& out);
  static bool Map(const std::unique_ptr<std::vector<BarycentricCoordinates>>& in,
                  const std::unique_ptr<std::vector<BarycentricCoordinates>>& out, engine::Vector2 p,
                  engine::Vector2& outP);
  std::unique_ptr<std::vector<BarycentricCoordinates>> m_SrcList;
  std::unique_ptr<std::vector<BarycentricCoordinates>> m_DstList;
};

}  // namespace Tolvane
