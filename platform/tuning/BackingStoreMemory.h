#pragma once
// The memory a window's picture on screen is composed in.

class QWidget;

namespace tuning {

// Maps in, in one request, the memory of the window's backing store (the shared image it is
// composed in before it goes to the screen) when it is new: a window's first paint otherwise
// faults that memory in page by page as it writes it, and on a virtual machine a fault can cost
// tens of microseconds. To be called at the start of the top-level window's paint event; it does
// nothing for a store it has seen, or one that is not an image in memory.
void PopulateBackingStore(QWidget* window);

}  // namespace tuning
