// Loading layouts: a screen of about 200 elements, and lists of 25 to 400 cells built from one cell
// layout.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>

#include <cstdio>

#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "framework/cce/CCEDirector.h"

namespace {

// The layouts and images, in a folder removed at exit.
std::string folder() {
    // The initializer runs once, on the first call. Later calls return the same path, so both
    // benchmarks share one set of files.
    static std::string dir = [] {
        // mkdtemp writes the final name over the X's, so the template must be a writable array and
        // not a string literal.
        char tmpl[] = "/tmp/gh-bench-layouts-XXXXXX";
        std::string d = std::string(mkdtemp(tmpl)) + "/";
        // The exit handler cannot capture, so it reads the path from a static. It needs this
        // separate copy: dir is finished after the handler is registered and is therefore
        // destroyed before the handler runs, while this string is built earlier and outlives it.
        static std::string removeAtExit = d;
        // The walk is depth first because remove() deletes a directory only once it is empty.
        std::atexit([] {
            nftw(
                removeAtExit.c_str(),
                [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 8,
                FTW_DEPTH | FTW_PHYS);
        });
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the next step.
        auto write = [&](const std::string& name, const std::string& text) {
            std::ofstream(d + name, std::ios::binary) << text;
        };
        std::vector<unsigned char> px(64 * 64 * 4, 128);
        stbi_write_png((d + "icon.png").c_str(), 64, 64, 4, px.data(), 64 * 4);
        std::string sheet = R"(<plist><dict><key>frames</key><dict>)";
        // Sixteen 16 x 16 frames tile the 64 x 64 icon in four columns. Frame 6 starts at x = 6 %
        // 4 * 16 = 32 and y = 6 / 4 * 16 = 16.
        for (int i = 0; i < 16; ++i)
            sheet += "<key>f" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                     std::to_string(i % 4 * 16) + "," + std::to_string(i / 4 * 16) +
                     "},{16,16}}</string><key>sourceSize</key><string>{16,16}</string></dict>";
        sheet += R"(</dict><key>metadata</key><dict><key>format</key><integer>2</integer>
            <key>textureFileName</key><string>icon.png</string></dict></dict></plist>)";
        write("ui.plist", sheet);

        // a screen: 20 panels of 9 elements, plus properties and lists
        std::string screen = R"(<Scene name="screen"><Property key="hasCrown" value="true"/>
            <List name="titlesData"><i>a</i><i>b</i><i>c</i></List>
            <LayerColor name="bg" color="#FF102030"/>)";
        // The panel number goes into the element names to keep them distinct between panels. The
        // sheet has only 16 frames, so the frame number wraps: panel 17 shows f1.png.
        for (int i = 0; i < 20; ++i) {
            std::string n = std::to_string(i);
            screen += R"(<Node name="panel)" + n +
                      R"(" width="0.2" height="0.1" sizeType="Percent" positionType="LeftTop"
                positionUnit="Percent" positionX="0.1" positionY="0.05">
                <Sprite name="icon)" +
                      n + R"(" src="icon.png" positionType="Center" positionX="0" positionY="0"/>
                <Sprite name="frame)" +
                      n + R"(" texture="ui.plist/f)" + std::to_string(i % 16) + R"(.png" scaleX="2"/>
                <Label name="title)" +
                      n + R"(" text="Panel )" + n + R"(" fontSize="24" color="#FFFFFF00"/>
                <Label name="sub)" +
                      n + R"(" text="a longer line of text that wraps" fontSize="16" width="120" height="0"/>
                <Scale9Sprite name="box)" +
                      n + R"(" src="ui.plist/f1.png" preferredWidth="200" preferredHeight="40"/>
                <Menu name="menu)" +
                      n + R"("><MenuItemImage name="btn)" + n +
                      R"(" normalTexture="icon.png" selectedTexture="icon.png"/></Menu>
                <DrawNode><DrawRect fromX="0" fromY="0" toX="10" toY="10" color="#FF00FF00"/></DrawNode>
                <Component name="CCEComponent"/>
            </Node>)";
        }
        screen += "</Scene>";
        write("screen.cce", screen);

        write("cell.cce", R"(<Node name="cell" width="600" height="120"><Component name="CCEComponent"/>
            <Sprite name="bg" texture="ui.plist/f2.png" positionType="Center" positionX="0" positionY="0"/>
            <Label name="title" text="Zone" fontSize="28" positionType="LeftCenter" positionX="20" positionY="0"/>
            <Label name="limit" text="1000 - 50000" fontSize="20" positionType="RightCenter" positionX="20" positionY="0"/>
            <Sprite name="icon" src="icon.png" positionX="60" positionY="60"/>
            <Menu><MenuItemImage name="enter" normalTexture="ui.plist/f3.png"/></Menu></Node>)");
        return d;
    }();
    return dir;
}

// Called before the timed loops, so the first call's file writing is not measured. The folder is
// the only search path given, and the layouts name their images relative to it.
void prepare() {
    engine::FileUtils::getInstance()->setSearchPaths({folder()});
}

void BM_LoadScreenOf200Elements(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        engine::Ref* root = cce::CCEDirector::load(nullptr, "screen.cce", nullptr);
        benchmark::DoNotOptimize(root);
        // Clearing the pool in every pass releases the objects the load left in it, so they don't
        // pile up over the iterations. The measured time therefore includes this release as well
        // as the load.
        engine::AutoreleasePool::getInstance()->clear();
    }
}
BENCHMARK(BM_LoadScreenOf200Elements)->Unit(benchmark::kMicrosecond);

// A list of `range` cells built from one cell layout, then taken down; "per_cell" is the cost of
// one cell.
void BM_ListOfCells(benchmark::State& state) {
    prepare();
    const long cells = state.range(0);
    for (auto _ : state) {
        engine::Node* list = engine::Node::create();
        for (long i = 0; i < cells; ++i) {
            engine::Node* cell = cce::CCEDirector::addNode(list, "cell.cce", nullptr);
            if (cell) cell->setPosition(0, static_cast<float>(i * 120));
        }
        benchmark::DoNotOptimize(list);
        engine::AutoreleasePool::getInstance()->clear();
    }
    state.counters["per_cell"] =
        benchmark::Counter(static_cast<double>(cells),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListOfCells)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
