/*
 * Turns match data and tile numbers into what the table shows and plays. Player records are copied
 * from MJGameInfo and the signed-in user into fixed-size PLAYER structs. Pictures are found in two
 * steps, from use to style and from style to frame name, and voices are file paths built from the
 * speaker, the tile or command, and a random take where several exist.
 */
#include "modules/mahjong/MJTableCommon.h"

#include <cstdio>
#include <cstring>

#include "app/CCEManager.h"
#include "modules/mahjong/GameLogical.h"
#include "modules/mahjong/MJRandom.h"

namespace {

void copyText(char* out, size_t size, const std::string& text) {
    // Text longer than the buffer is cut to fit and still ends in a zero.
    std::snprintf(out, size, "%s", text.c_str());
}

long rnd(MJRandom* random) {
    // Without a generator the shared system one is used; passing a seeded one makes the choice of
    // voices repeatable.
    return (random ? random : MJSystemRandom::Instance())->Rand();
}

}  // namespace

bool MJTableCommon::GetPlayersByGuan(int, PLAYER out[3]) {
    // Checked before out is touched, so on false the caller's records are unchanged.
    if (MJGameInfo::players.size() < 3) return false;
    for (int i = 0; i < 3; ++i) {
        const mj::PlayerInfo* info = MJGameInfo::players[i];
        out[i].clear();
        copyText(out[i].avatar, sizeof(out[i].avatar), info->avatar);
        copyText(out[i].nickname, sizeof(out[i].nickname), info->realname);
        out[i].score = info->score;
        out[i].female = info->gender == 2;
    }
    return true;
}

PLAYER MJTableCommon::GetUser() {
    PLAYER p;
    p.clear();
    p.score = CCEManager::getInstance()->getUser()->score;
    copyText(p.avatar, sizeof(p.avatar), MJGameInfo::avatar);
    copyText(p.nickname, sizeof(p.nickname), MJGameInfo::realname);
    p.female = MJGameInfo::gender == 2;
    return p;
}

std::string MJTableCommon::GetIcoImageByByte(int n) {
    return "icon_boy_" + std::to_string(n) + ".png";
}

BYTE MJTableCommon::GetCardTypeByContent(BYTE tile) {
    return CGameLogical::GetCardType(tile);
}

int MJTableCommon::GetCardStyleByType(int cardType) {
    // Uses come in blocks of four indexed by seat, as the table view passes them: 0 hand, 4 melds,
    // 8 hidden meld tiles, 12 face-up tiles, 16 drawn tile, 20 wall, 24 a winner's hand. 28 is the
    // tile shown as just discarded.
    static const int kStyles[29] = {1, 11, 9,  10, 0,  5, 2, 4, 7, 6, 8, 6, 3, 5, 2,
                                    4, 1,  11, 9,  10, 8, 6, 8, 6, 0, 6, 8, 6, 1};
    if (cardType < 0 || cardType > 28) return 9;
    return kStyles[cardType];
}

std::string MJTableCommon::GetImageByByte(int cardType, BYTE tile) {
    static const char* kFaces[6] = {"sz_", "x_", "sfx_", "szx_", "yx_", "zx_"};
    static const char* kBacks[6] = {"bh.png", "bs.png", "bsx.png", "bxx.png", "by.png", "bz.png"};
    int style = GetCardStyleByType(cardType);
    // Styles 6 to 11 are tile backs and ignore the tile. Faces count from 1: use 12 has style 3,
    // so tile 4 becomes "szx_5.png".
    if (style >= 6) return kBacks[style - 6];
    return std::string(kFaces[style]) + std::to_string(tile + 1) + ".png";
}

std::string MJTableCommon::GetSoundByByte(int userType, BYTE tile, MJRandom* random) {
    std::string path = userType == USERTYPE_WOMAN ? "sound/woman/" : "sound/man/";
    path += std::to_string(tile);
    // These tiles have two takes and the next group three; the rest have a single file and draw no
    // random number. Tile 10 gives "10-0" or "10-1".
    if (tile == 0 || tile == 10 || tile == 25 || tile == 26)
        path += "-" + std::to_string(rnd(random) % 2);
    else if (tile == 9 || tile == 18 || tile == 22)
        path += "-" + std::to_string(rnd(random) % 3);
    return path + ".mp3";
}

std::string MJTableCommon::GetSoundByCommand(int userType, int command, MJRandom* random) {
    std::string path = userType == USERTYPE_WOMAN ? "sound/woman/" : "sound/man/";
    switch (command) {
        case MJ_CMD_PENG:
            path += "peng" + std::to_string(rnd(random) % 5);
            break;
        case MJ_CMD_GANG:
            path += "gang-" + std::to_string(rnd(random) % 3);
            break;
        case MJ_CMD_ANGANG:
            path += "angang-" + std::to_string(rnd(random) % 2);
            break;
        case MJ_CMD_MINGGANG:
            // Always the third of the kong takes that MJ_CMD_GANG chooses among.
            path += "gang-2";
            break;
        case MJ_CMD_HU:
            path += "hu";
            break;
        case 80:
            path += "hu1";
            break;
        case 81:
            path += "hu2";
            break;
        default:
            // An unknown command has no voice; callers must check for the empty path before
            // playing it.
            return "";
    }
    return path + ".mp3";
}
