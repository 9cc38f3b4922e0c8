// obj.dli: the Wavefront OBJ importer as a plug-in file.
#include "importers/common/ImporterPlugin.h"
#include "importers/obj/ObjImporter.h"

KORVANE_IMPORTER_PLUGIN(importers::ObjImporter, L"Wavefront OBJ", 0x5a3e91c7, 0x2d84f06b)
