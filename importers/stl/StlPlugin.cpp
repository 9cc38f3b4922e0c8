// stl.dli: the plug-in file of the STL importer.
#include "importers/common/ImporterPlugin.h"
#include "importers/stl/StlImporter.h"

KORVANE_IMPORTER_PLUGIN(importers::StlImporter, L"Stereolithography STL", 0x05736c94, 0x8e94d694)
