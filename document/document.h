#pragma once
// Everything that makes a picture: the control panel's field texts and the
// options beyond them. The windows hold one, the command line builds one from
// its arguments, and the table in options.h names each member once for both
// and for the files that keep them.
//
//   TDocument doc;                       // the panel's design texts, 500 x 500
//   Text(doc.Fields, TField::EditRov) = "x^2-y^2";
//   doc.Options.Axes = true;
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plot/draw_options.h"
#include "plot/settings.h"
#include "scene/surfaces.h"

struct TDocument {
    TFieldTexts Fields = DefaultFieldTexts();
    int32_t Width = 500; // pixels of the picture
    int32_t Height = 500;
    TDrawOptions Options; // how it is drawn beyond the fields
    // The surfaces drawn beside the one of Fields' formula, at most
    // MaxFurther of them.
    std::vector<TSceneSurface> Surfaces;
    // A 3D file closes its one surface into a solid down to the plane z = Solid
    // (export/solid.h); pictures do not read it.
    std::optional<double> Solid;
    // The data file the panel's surface takes its heights from instead of
    // its formula (document/data_file.h), "" for none, and the checksum of
    // its bytes when it was last read ("" before).
    std::string Data;
    std::string DataChecksum;
};
