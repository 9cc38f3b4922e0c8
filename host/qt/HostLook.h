#pragma once
// The host's dark interface: the Fusion style with a palette of the colour manager's colours, so
// that the rollups' texts (colour 1) stand on the backgrounds they were made for.

namespace MaxSDK {

// Call once the QApplication exists.
void ApplyHostLook();

}  // namespace MaxSDK
