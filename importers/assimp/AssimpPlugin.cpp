// assimp.dli: the plug-in file of the importer for the formats Assimp reads.
#include "importers/assimp/AssimpImporter.h"
#include "importers/common/ImporterPlugin.h"

KORVANE_IMPORTER_PLUGIN(importers::AssimpImporter, L"Open Asset Import Library", 0x3c67a36d, 0xb83fb2f4)
