#pragma once

// The drag rule the map views share: a drag begun during a pinch does nothing, and a pinch
// that starts mid-drag ends the drag where it is.

#include "engine/math/vector3.h"
#include "platform_gestures/gestures.h"

namespace Tolvane {

template <class Mover>
void RouteDrag(const gestures::Gesture& g, bool isPinch, bool& isDrag, Mover* m) {
  const engine::Vector3 pos(g.position.x, g.position.y, 0);
  switch (g.state) {
    case gestures::GestureState::Started:
      isDrag = !isPinch;
      if (!isPinch && m) m->BeginDrag(pos);
      break;
    case gestures::GestureState::InProgress:
      if (!isDrag || !m) return;
      if (isPinch) {
        m->EndDrag(pos);
        m->StopMove();
      } else {
        m->DoDrag(pos);
      }
      break;
    case gestures::GestureState::Ended:
      if (!isDrag) return;
      isDrag = false;
      if (m) m->EndDrag();
      break;
    default:
      if (!isDrag) return;
      isDrag = false;
      if (m) m->StopMove();
      break;
  }
}

}  // namespace Tolvane
