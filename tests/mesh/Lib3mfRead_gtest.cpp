// 3MF files read by lib3mf, the 3MF consortium's library, in strict mode: no warnings, one mesh
// object, manifold and oriented by its own test, and the same vertices, triangles and colours
// as the tests' own reader finds, in a plain package and in a ZIP64 one.
#include "mesh/MeshChecks.h"
#include "outputs/ModelFile.h"
#include "mesh/MeshReaders.h"
#include "mesh/MeshWriters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef VORRIN_HAVE_LIB3MF
#include <Model/COM/NMR_DLLInterfaces.h>

using namespace NMR;

namespace {

// Releases a lib3mf instance at the end of its scope.
struct TReleased {
    // An instance must have just one of these, since a copy would release it a second time.
    PLib3MFBase* instance = nullptr;
    ~TReleased() {
        if (instance)
            lib3mf_release(instance);
    }
};

// Walks lib3mf's view of the file at `path` and compares it, index by index, with `ours`, so both
// readers must keep the file's order of vertices and triangles. A failed ASSERT leaves only this
// function, and the calling test goes on to its next case.
void CheckWithLib3mf(const QString& path, const TReadMesh& ours) {
    PLib3MFModel* model = nullptr;
    ASSERT_EQ(lib3mf_createmodel(&model), LIB3MF_OK);
    // Takes the pointer's value as it is now, so it has to follow the call that fills it. Scopes
    // unwind backwards: the model, wrapped first, is released last, after all that was obtained
    // from it.
    TReleased releaseModel{model};
    PLib3MFModelReader* reader = nullptr;
    ASSERT_EQ(lib3mf_model_queryreader(model, "3mf", &reader), LIB3MF_OK);
    TReleased releaseReader{reader};
    // Has to precede the read, which is what it governs.
    ASSERT_EQ(lib3mf_reader_setstrictmodeactive(reader, true), LIB3MF_OK);
    ASSERT_EQ(lib3mf_reader_readfromfileutf8(reader, path.toUtf8().constData()), LIB3MF_OK);
    // Starts at 1 so that a count never filled in cannot pass for no warnings.
    DWORD warnings = 1;
    ASSERT_EQ(lib3mf_reader_getwarningcount(reader, &warnings), LIB3MF_OK);
    EXPECT_EQ(warnings, 0u);

    PLib3MFModelResourceIterator* meshes = nullptr;
    ASSERT_EQ(lib3mf_model_getmeshobjects(model, &meshes), LIB3MF_OK);
    TReleased releaseMeshes{meshes};
    BOOL next = false;
    // The iterator starts before the first object, so it must move once before there is a current
    // one.
    ASSERT_EQ(lib3mf_resourceiterator_movenext(meshes, &next), LIB3MF_OK);
    ASSERT_TRUE(next);
    PLib3MFModelResource* resource = nullptr;
    ASSERT_EQ(lib3mf_resourceiterator_getcurrent(meshes, &resource), LIB3MF_OK);
    TReleased releaseMesh{resource};
    PLib3MFModelMeshObject* mesh = resource;

    DWORD vertices = 0, triangles = 0;
    lib3mf_meshobject_getvertexcount(mesh, &vertices);
    lib3mf_meshobject_gettrianglecount(mesh, &triangles);
    EXPECT_EQ(vertices, ours.vertexCount);
    // An ASSERT, because the loop below uses lib3mf's count to index `ours.triangles`.
    ASSERT_EQ(triangles, ours.triangles.size());
    BOOL manifold = false;
    ASSERT_EQ(lib3mf_meshobject_ismanifoldandoriented(mesh, &manifold), LIB3MF_OK);
    EXPECT_TRUE(manifold);

    PLib3MFPropertyHandler* properties = nullptr;
    ASSERT_EQ(lib3mf_meshobject_createpropertyhandler(mesh, &properties), LIB3MF_OK);
    TReleased releaseProperties{properties};
    // Differences are summed and reported once instead of one failure per triangle; a triangle can
    // add up to four, three corners and a colour.
    int wrong = 0;
    for (DWORD t = 0; t < triangles; ++t) {
        MODELMESHTRIANGLE triangle;
        lib3mf_meshobject_gettriangle(mesh, t, &triangle);
        // Corner by corner, so a triangle that starts from another corner counts as different even
        // if its winding is the same.
        for (int k = 0; k < 3; ++k)
            wrong += triangle.m_nIndices[k] != ours.triangles[t].index[size_t(k)];
        DWORD group = 0, index = 0;
        lib3mf_propertyhandler_getbasematerial(properties, t, &group, &index);
        PLib3MFModelBaseMaterial* materials = nullptr;
        ASSERT_EQ(lib3mf_model_getbasematerialbyid(model, group, &materials), LIB3MF_OK);
        // The group is fetched anew for each triangle and released at the end of each pass.
        TReleased releaseMaterials{materials};
        BYTE r = 0, g = 0, b = 0, a = 0;
        lib3mf_basematerial_getdisplaycolor(materials, index, &r, &g, &b, &a);
        // Packed as 0xRRGGBB to match `rgb`, alpha left out: 230, 200, 20 becomes 0xE6C814.
        wrong += (uint32_t(r) << 16 | uint32_t(g) << 8 | b) != ours.triangles[t].rgb;
    }
    EXPECT_EQ(wrong, 0) << "corners or colours that differ from our reader's";
}

} // namespace
#endif

TEST(Lib3mfRead, TheConsortiumLibraryReadsOurFilesAsWeDo) {
#ifndef VORRIN_HAVE_LIB3MF
    GTEST_SKIP() << "lib3mf is not installed (scripts/install-deps)";
#else
    const std::vector<std::vector<std::string>> pictures = {
        {"...........", ".rrrr..bb..", ".r.....bb..", ".rr.ggg....", "....g.g.kk.", ".yy.ggg..k.",
         ".yb........"},
        {".......", ".r.r...", "..r.r..", ".r.rr..", "....r.r"}, // edges shared by four walls
    };
    QTemporaryDir dir;
    // Without a plate, then on one of 1.5 mm.
    for (double base : {0.0, 1.5}) {
        for (const auto& rows : pictures) {
            SCOPED_TRACE(rows[1] + " base " + std::to_string(base));
            TMeshOptions options;
            options.Length = 3;
            options.BaseMm = base;
            const QString path = dir.filePath("model.3mf");
            WriteMeshFile(Picture(rows), options, path);
            // This reading of the plain package is the reference for the ZIP64 one too, which must
            // therefore hold the same vertices and triangles in the same order.
            const TReadMesh ours = Read3mf(ReadWholeFile(path));
            CheckWithLib3mf(path, ours);
            // The same model in a ZIP64 package (the zip writer's limit lowered, Zip64_gtest).
            const QString zip64 = dir.filePath("zip64.3mf");
            {
                const TMeshModel model(Picture(rows), options);
                // The inner scope closes the file, and so flushes it, before it is read back
                // below.
                QFile file(zip64);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                Write3mfWithZipLimit(model.Grid, model.Shape, file, 1000);
            }
            // The signature of ZIP64's end of central directory record. Without this check a
            // package that stayed plain would pass, and the second comparison would only repeat
            // the first.
            ASSERT_TRUE(ReadWholeFile(zip64).contains(QByteArray("PK\x06\x06", 4)));
            CheckWithLib3mf(zip64, ours);
        }
    }
#endif
}

TEST(Lib3mfRead, ModelsWithHeightsToo) {
#ifndef VORRIN_HAVE_LIB3MF
    GTEST_SKIP() << "lib3mf is not installed (scripts/install-deps)";
#else
    // Greys in steps, with blocks meeting only along an edge at different heights.
    QImage picture(12, 9, QImage::Format_RGB32);
    // White all over, so the top-left pixel and the border the loops leave untouched are of one
    // colour.
    picture.fill(qRgb(255, 255, 255));
    // The condition fails just where x - y is a multiple of 5, which leaves white holes along
    // diagonals: with (1,1) and (2,2) empty, the blocks at (2,1) and (1,2) meet only along an
    // edge. Pixel (2,1) gets the colour 40, 25, 90.
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 11; ++x)
            if ((x * 7 + y * 3) % 5 != 0)
                picture.setPixel(x, y, qRgb(20 * x, 25 * y, 30 * ((x + y) % 8)));
    QTemporaryDir dir;
    for (const auto surface : {TSurfaceKind::Blocks, TSurfaceKind::Smooth}) {
        for (double base : {0.0, 1.5}) {
            SCOPED_TRACE(std::string(surface == TSurfaceKind::Smooth ? "smooth" : "blocks") +
                         " base " + std::to_string(base));
            TMeshOptions options;
            options.BaseMm = base;
            options.HeightFrom = THeightSource::Brightness;
            options.HeightMm = std::pair{0.5, 6.0};
            options.Levels = 8;
            options.Surface = surface;
            options.MaxErrorMm = 0.3;
            const QString path = dir.filePath("heights.3mf");
            WriteMeshFile(picture, options, path);
            // The shape is judged by lib3mf's own manifold test and by the agreement of the two
            // readers; no expected solid is computed for these heights.
            CheckWithLib3mf(path, Read3mf(ReadWholeFile(path)));
        }
    }
#endif
}
