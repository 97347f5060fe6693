#pragma once
// The three faces of a skinned button that loads its own, kept as pixel arrays.

#include <QString>
#include <cstddef>  // before ImgXByteArray.h, which uses size_t without including it
#include <cstdint>

#include "src/imaging/ImgXByteArray.h"

namespace controls {

// Face states.
enum ButtonFaceState : int32_t { bfsNone = 0, bfsUp = 1, bfsDown = 2, bfsGrey = 3 };

// The three faces of a button that loads its own: root + "Ready." / "Depressed." / "Grey." +
// extension from the program pictures, kept as pixel arrays; the size is the Ready face's.
struct OwnFaces {
    ImgXByteArray Up, Down, Grey;
    int32_t Width = 0, Height = 0;
    void Load(const QString& strFileRoot, const QString& strExtension);
    const ImgXByteArray& ForState(int32_t state) const;
    // Gives the memory back (teardown).
    void Release();
};

}  // namespace controls
