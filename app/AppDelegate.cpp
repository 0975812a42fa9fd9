#include "app/AppDelegate.h"

#include <algorithm>
#include <vector>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameLaunchers.h"
#include "app/JavaBridge.h"
#include "app/ProtectedStorage.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Downloader.h"
#include "engine/GLView.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"

#ifndef GH_SERVICE_HOST
// A build can define this macro itself; it must be a quoted string, since defaultServiceAddress
// joins it to other text.
#define GH_SERVICE_HOST "127.0.0.1"
#endif

namespace {

using Receipt = std::pair<std::string, std::string>;

// Reads the stored text back, one receipt per line as order number, space, receipt. A line that
// does not split into exactly two parts is skipped, so neither value may contain a space or a line
// break.
std::vector<Receipt> pendingReceipts() {
    std::vector<Receipt> out;
    for (auto& line : fn::Function::splitString(ProtectedStorage::get(AppDelegate::kPendingKey), "\n")) {
        auto parts = fn::Function::splitString(line, " ");
        if (parts.size() == 2) out.emplace_back(parts[0], parts[1]);
    }
    return out;
}

void storePending(const std::vector<Receipt>& list) {
    if (list.empty()) {
        ProtectedStorage::remove(AppDelegate::kPendingKey);
        return;
    }
    std::string text;
    for (auto& r : list) text += r.first + " " + r.second + "\n";
    ProtectedStorage::set(AppDelegate::kPendingKey, text);
}

void keepPending(const Receipt& r) {
    auto list = pendingReceipts();
    // onPaySuccess stores a receipt before posting it and a failed reply stores it again, so an
    // equal pair must not be added twice.
    if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    storePending(list);
}

void dropPending(const Receipt& r) {
    // Read afresh, as other receipts may have been added or settled while this one's reply was on
    // its way.
    auto list = pendingReceipts();
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
    storePending(list);
}

// Posts one receipt; a 200 or a 4xx settles it, anything else keeps it for later.
void reportReceipt(const Receipt& r) {
    cce::HttpFields fields;
    fields["orderNum"] = r.first;
    fields["receipt"] = r.second;
    cce::CCEDirector::getInstance()->httpPostGetJson(
        "/rest/GameService/pay_result", fields,
        [r](int status, rapidjson::Document& doc) {
            engine::log("result %d", status);
            if (status == 200) {
                CCEManager::getInstance()->readScore(doc);
                engine::NotificationCenter::getInstance()->postNotification("refreshData");
            }
            if (status == 200 || (status >= 400 && status < 500))
                dropPending(r);
            else
                keepPending(r);
        },
        nullptr);
}

}  // namespace

std::string defaultServiceAddress() {
    return std::string("http://") + GH_SERVICE_HOST + ":86";
}

AppDelegate::AppDelegate() = default;
// The retry timer's callback holds this pointer, so it has to be cancelled before the object goes.
AppDelegate::~AppDelegate() {
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(1334, 750, engine::ResolutionPolicy::FIXED_WIDTH);
    director->setProjection(engine::Director::Projection::_2D);
    director->setDepthTest(false);
    engine::log("lang %s ", getCurrentLanguageCode().c_str());
    // Set ahead of the resource and scene loads below, which pass relative names.
    engine::FileUtils::getInstance()->setSearchPaths({"main_resources"});
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);
    // Downloads cut short when the app was last killed leave their temporary files behind.
    engine::Downloader::removeTemporaryFiles(engine::FileUtils::getInstance()->getWritablePath());
    auto* cce = cce::CCEDirector::getInstance();
    cce->loadResource("main", "layout/resource.cce");
    cce->runScene("layout/loading.cce");
    fn::FunctionFactory::getInstance()->addFunction("iap_callback", &AppDelegate::iapCallback);
    resendPendingReceipts();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    cce::CCEDirector::getInstance();
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseAll();
    // a paused app may be ended without a word: the settings go to disk now
    engine::UserDefault::getInstance()->flush();
}

void AppDelegate::applicationWillEnterForeground() {
    cce::CCEDirector::getInstance();
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeAll();
}

// Storing comes before posting: if the app is killed before a reply, the receipt is still there
// for the next launch. Clearing adTypes leaves showAd without candidates until that list is read
// again.
void AppDelegate::onPaySuccess(std::string orderNum, std::string receipt) {
    CCEManager::getInstance()->adTypes.clear();
    Receipt r(orderNum, receipt);
    keepPending(r);  // settled by the reply
    reportReceipt(r);
}

void AppDelegate::resendPendingReceipts() {
    auto* sched = engine::Director::getInstance()->getScheduler();
    // Without a host, a named timer calls this method again; the isScheduled test keeps repeated
    // calls from adding a second timer.
    if (cce::CCEDirector::getInstance()->m_host.empty()) {
        if (!sched->isScheduled("resendReceipts", this))
            sched->schedule([this](float) { resendPendingReceipts(); }, this, 1.0f, false, "resendReceipts");
        return;
    }
    sched->unschedule("resendReceipts", this);
    // The loop runs over a copy, so replies that rewrite the stored list do not disturb it. This
    // is a single pass: a receipt that fails again waits for the next call.
    for (auto& r : pendingReceipts()) reportReceipt(r);
}

// Expects words parted by spaces: "paysuccess A17 XYZ" reports order A17 with receipt XYZ. With
// fewer than three words the ads are cleared and the user is marked dirty, but nothing is
// reported. The argument goes on to iap_exit whether or not it was a purchase.
std::string AppDelegate::iapCallback(const std::string& argument) {
    auto parts = fn::Function::splitString(argument, " ");
    if (!parts.empty() && parts[0] == "paysuccess") {
        CCEManager::getInstance()->adTypes.clear();
        CCEManager::getInstance()->userDirty = true;
        if (parts.size() >= 3) {
            if (auto* app = dynamic_cast<AppDelegate*>(engine::Application::getInstance()))
                app->onPaySuccess(parts[1], parts[2]);
        }
    }
    fn::FunctionFactory::getInstance()->invoke("iap_exit", argument);
    return "";
}

void appStart(JNIEnv_* env) {
    engine::logTag("main", "appStart");
    auto* bus = fn::FunctionFactory::getInstance();
    bus->invoke("config", "set HOST " + defaultServiceAddress());
    registerGameLaunchers(bus);
    runLoadHooks(env);
    new AppDelegate();  // the engine keeps it as the application object
}

// The load hook runs it (JNI) or the host does.
static const bool s_startRegistered = (fn::setStartFunction(&appStart), true);
