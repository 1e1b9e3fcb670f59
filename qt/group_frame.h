#pragma once

// Group boxes as the described layout has them: the title sits on the frame
// line, so the frame's top is the middle of the title and the controls at
// their described places lie inside the frame. Some styles (Fusion among
// them) put the title above the frame and the frame a whole line lower.

class QGroupBox;

namespace dromlet::qt {

void putTitleOnFrameLine(QGroupBox* box);

} // namespace dromlet::qt
