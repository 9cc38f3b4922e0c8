// ply.dli: the plug-in file of the PLY importer.
#include "importers/common/ImporterPlugin.h"
#include "importers/ply/PlyImporter.h"

KORVANE_IMPORTER_PLUGIN(importers::PlyImporter, L"Stanford PLY", 0xae38e5f3, 0x388205bc)
