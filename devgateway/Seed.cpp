// The development data set written into a new database: firework shows and a showcase model,
// the palace treasure game with its halls, deal brackets and antiques, two world scenes with
// their landmarks and quiz questions, and ranking players with past rounds. Content files are
// named by the layout of docs/gateway.md; the content generator writes files under those names.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "devgateway/Store.h"

namespace devgateway {

using engine::Result;

namespace {

// Stamps of the seeded records. They are fixed so that cache names built from them stay the
// same across restarts and fresh databases.
constexpr std::int64_t SEED_STAMP = 1688707412000;
// One day in milliseconds (24 * 60 * 60 * 1000). SeedRankingPlayers spaces the past rounds by it,
// one round a day.
constexpr std::int64_t DAY_MS = 86400000;
constexpr std::int64_t PAST_ROUNDS_START = 1704067200000;  // rounds of the ranking players

// One entry of a model's option lists. `key` is stored and also names the option's files, so its
// letter case carries over into the paths: "Run" gives Run.mp3. Without `withPackage` both model
// URLs are stored as NULL, and without `withSound` the sound URL is.
struct OptionSeed {
    const char* list;
    const char* key;
    const char* name;
    bool withPackage;
    bool withSound;
};

// One row of the models table plus its options. `folder` and `modelId` together give the file
// names, so fw001 in "fireworks" has the cover fireworks/fw001_cover.png; changing either one
// means the content files must move too.
struct ModelSeed {
    const char* modelId;
    std::int64_t type;
    const char* folder;
    const char* name;
    const char* description;
    bool withMusic;
    // The order matters: SeedModels numbers the options from 0 straight through the model, across
    // its different lists. For sc001, point_front gets position 0, Tray_red 2 and wish_xinchun 6.
    std::vector<OptionSeed> options;
};

// The order of this table sets the `sort` column, 1 for fw001 up to 4 for sc001, and through it
// the updated_at stamp. A model inserted in the middle therefore changes the stamps of those after
// it.
const std::vector<ModelSeed>& Models() {
    static const std::vector<ModelSeed> models = {
        {"fw001",
         2,
         "fireworks",
         "金龙贺岁",
         "金色巨龙腾空而起，礼花绽放，恭贺新春。",
         true,
         {{"wishList", "wish_xinchun", "新春快乐", true, false}, {"wishList", "wish_jixiang", "吉祥如意", true, false}}},
        {"fw002",
         2,
         "fireworks",
         "倒数迎新",
         "三、二、一，烟花随倒数齐放，迎接新年。",
         true,
         {{"wishList", "wish_xinchun", "新春快乐", true, false}}},
        {"fw003", 2, "fireworks", "繁花似锦", "层层花火如繁花盛开，点亮夜空。（Draco 压缩模型）", false, {}},
        {"sc001",
         1,
         "showcase",
         "宫廷马车",
         "仿清代宫廷样式制作的马车模型。",
         true,
         {{"cameraList", "point_front", "正面", false, false},
          {"cameraList", "point_side", "侧面", false, false},
          {"trayList", "Tray_red", "朱红底座", false, false},
          {"trayv2List", "tray_marble", "汉白玉底座", true, false},
          {"actionList", "Run", "奔跑", false, true},
          {"actionList", "Turn", "转向", false, true},
          {"wishList", "wish_xinchun", "新春快乐", true, false}}},
    };
    return models;
}

// One hall. `placeId` is the row's key and also names its two pictures, as in
// treasure/places/place01_1.jpg and place01_2.jpg.
struct PlaceSeed {
    const char* placeId;
    const char* name;
    const char* desc;
};

// The eight halls in the fixed order of the game's hall labels.
constexpr std::array<PlaceSeed, 8> PLACES = {{
    {"place01", "神武门", "神武门是紫禁城的北门，建于明永乐十八年，原名玄武门，清代避讳改称神武门。"},
    {"place02", "乾清宫", "乾清宫是内廷后三宫之首，明代至清初为皇帝的寝宫，也是皇帝处理日常政务的地方。"},
    {"place03", "乾清门", "乾清门是内廷的正宫门，清代皇帝常在这里御门听政，接受臣下朝见。"},
    {"place04", "保和殿", "保和殿是外朝三大殿之一，清代除夕在此赐宴王公，乾隆以后殿试也在这里举行。"},
    {"place05", "太和殿", "太和殿俗称金銮殿，是紫禁城内规模最大的宫殿，登基、大婚等重大典礼都在这里举行。"},
    {"place06", "午门", "午门是紫禁城的正门，平面呈凹字形，颁发历书、凯旋献俘等仪式都在这里举行。"},
    {"place07", "慈宁宫", "慈宁宫始建于明嘉靖十五年，是皇太后和太妃们居住的宫殿。"},
    {"place08", "宁寿宫", "宁寿宫位于紫禁城东北部，乾隆帝为退位后颐养天年而改建，规制仿照前朝后寝。"},
}};

// One antique of the treasure game. `antiqueId` also names its picture, and `coins` is stored as
// gold_coin_num.
struct AntiqueSeed {
    const char* antiqueId;
    const char* name;
    const char* desc;
    std::int64_t coins;
};

// Array order becomes the `position` column, counted from 0. The size must equal the number of
// rows: with fewer rows the remaining elements would hold null pointers, and SeedGame builds a
// std::string from each id.
constexpr std::array<AntiqueSeed, 7> ANTIQUES = {{
    {"antique01", "金瓯永固杯", "清乾隆年间制作的金杯，杯身錾刻花纹并镶嵌珍珠宝石，是元旦开笔时使用的礼器。", 100},
    {"antique02", "青花缠枝莲纹梅瓶", "明代景德镇官窑烧造的梅瓶，青花发色浓艳，缠枝莲纹布满瓶身。", 80},
    {"antique03", "珐琅彩花鸟纹碗", "清宫造办处绘制的珐琅彩瓷碗，画工精细，色彩明丽。", 60},
    {"antique04", "白玉雕龙纹璧", "以白玉雕成的玉璧，两面浮雕盘龙，温润洁白。", 50},
    {"antique05", "铜镀金写字人钟", "清宫收藏的机械钟，启动后钟内人偶能提笔写字。", 90},
    {"antique06", "粉彩百鹿尊", "清乾隆粉彩瓷尊，通体绘百鹿于山林之间，寓意百禄。", 70},
    {"antique07", "黄花梨圈椅", "明式黄花梨木圈椅，造型简练，线条流畅，是明式家具的代表。", 40},
}};

// Coin boxes: 12 per round, one per palace area; bomb boxes: 3 per round.
constexpr std::array<BracketRow, 3> COIN_BRACKETS = {{{7, 10}, {3, 20}, {2, 50}}};
// The box counts add up to the round's three bombs, 2 + 1, just as the coin brackets add up to 7 +
// 3 + 2 = 12. Keep these sums when changing a bracket.
constexpr std::array<BracketRow, 2> BOMB_BRACKETS = {{{2, 10}, {1, 30}}};

// One multiple-choice question with a single right answer. The letter in `answer` counts into
// `options`, so "B" means options[1]; reordering the options means changing the letter too.
struct QuestionSeed {
    const char* title;
    std::array<const char*, 4> options;  // A, B, C, D
    const char* answer;
};

// The ids are std::string rather than const char* because Scenes() copies landmarks for the
// further parks and rewrites their ids in the copies.
struct LandmarkSeed {
    std::string landmarkId;
    // Kept unchanged when a further park copies the landmark, so lm0101 and lm0301 share the key
    // "building_eiffel". It is therefore not unique across the landmarks table, unlike the id.
    std::string key;
    std::string name;
    std::string desc;
    // All four must be filled in, since SeedScenes walks the whole array and an empty slot would
    // hand it null texts.
    std::array<QuestionSeed, 4> questions;
    // The landmark whose picture, narration and spoken questions this one shows (itself when empty).
    std::string contentOf = {};
};

// Filled by position with braces, so the order of the fields is part of the tables below.
// `contentOf` stands last with a default so that the two base parks can leave it out.
struct SceneSeed {
    std::string sceneId;
    std::string name;
    std::string subName;
    std::vector<LandmarkSeed> landmarks;
    // The park whose music this one plays (itself when empty).
    std::string contentOf = {};
};

// The further parks of the list: each shows the landmarks of one of the two parks above (its
// package is a park of its own, with its own icon, built by the content generator from the same
// table), under landmark ids of its own, so discovery is kept per park.
struct ExtraParkSeed {
    // Two letters followed by the park number. Scenes() cuts off the first two characters and puts
    // the rest into the landmark ids, so "ws03" yields ids starting with "lm03". A number already
    // used by another park would produce duplicate landmark ids.
    const char* sceneId;
    const char* name;
    const char* subName;
    const char* landmarksOf;
};
// The rows follow the two base parks in this order, which makes their `sort` values 3 for ws03
// through 12 for ws12.
constexpr ExtraParkSeed EXTRA_PARKS[] = {
    {"ws03", "塞纳河畔", "沿河走访欧洲名胜 · meshopt 压缩", "ws01"},
    {"ws04", "丝路绿洲", "穿越沙漠寻访古迹 · Draco 压缩", "ws02"},
    {"ws05", "罗马假日", "古城里的慢时光", "ws01"},
    {"ws06", "尼罗河谷", "金字塔下的黄昏", "ws02"},
    {"ws07", "泰晤士码头", "钟声里的港口", "ws01"},
    {"ws08", "恒河晨曦", "白色陵墓的清晨", "ws02"},
    {"ws09", "托斯卡纳", "斜塔边的葡萄园", "ws01"},
    {"ws10", "丛林神庙", "密林深处的石阶", "ws02"},
    {"ws11", "雾都花园", "雨后的石板小路", "ws01"},
    {"ws12", "沙海星空", "夜色中的古老奇观", "ws02"},
};

// Returns the two base parks followed by the ten further ones derived from them. The list is built
// on the first call and kept for the life of the process, so the returned reference stays valid.
const std::vector<SceneSeed>& Scenes() {
    static const std::vector<SceneSeed> scenes = {
        {"ws01",
         "欧洲风情园",
         "漫步欧洲经典地标",
         {{"lm0101",
           "building_eiffel",
           "埃菲尔铁塔",
           "埃菲尔铁塔矗立在巴黎塞纳河南岸的战神广场，建成于1889年，高约330米，是巴黎的城市地标。",
           {{{"埃菲尔铁塔位于哪座城市？", {"伦敦", "巴黎", "罗马", "柏林"}, "B"},
             {"埃菲尔铁塔是为哪一年的世界博览会建造的？", {"1851年", "1900年", "1889年", "1925年"}, "C"},
             {"埃菲尔铁塔主要由什么材料建成？", {"铁", "石材", "木材", "混凝土"}, "A"},
             {"埃菲尔铁塔的设计建造者埃菲尔是哪国人？", {"意大利", "英国", "德国", "法国"}, "D"}}}},
          {"lm0102",
           "building_pisa",
           "比萨斜塔",
           "比萨斜塔是意大利比萨大教堂的钟楼，因地基土层松软在建造过程中开始倾斜，至今屹立不倒。",
           {{{"比萨斜塔位于哪个国家？", {"西班牙", "意大利", "希腊", "法国"}, "B"},
             {"比萨斜塔倾斜的主要原因是什么？", {"地震", "战争破坏", "有意设计", "地基土层松软"}, "D"},
             {"比萨斜塔原本是哪座建筑的钟楼？", {"比萨大教堂", "市政厅", "大学", "王宫"}, "A"},
             {"传说哪位科学家在比萨斜塔上做过落体实验？", {"牛顿", "哥白尼", "伽利略", "开普勒"}, "C"}}}},
          {"lm0103",
           "building_colosseum",
           "罗马斗兽场",
           "罗马斗兽场建于公元一世纪，是古罗马规模最大的椭圆形角斗场，可容纳约五万名观众。",
           {{{"罗马斗兽场位于哪座城市？", {"雅典", "米兰", "罗马", "威尼斯"}, "C"},
             {"罗马斗兽场建成于哪个时期？", {"古罗马帝国时期", "文艺复兴时期", "中世纪", "工业革命时期"}, "A"},
             {"罗马斗兽场的平面是什么形状？", {"正方形", "椭圆形", "三角形", "六边形"}, "B"},
             {"罗马斗兽场最初主要用于什么？", {"宗教祭祀", "存放粮食", "皇帝居住", "角斗表演"}, "D"}}}},
          {"lm0104",
           "building_bigben",
           "大本钟",
           "大本钟是伦敦威斯敏斯特宫钟楼里的大钟，钟楼于2012年更名为伊丽莎白塔，是伦敦的象征。",
           {{{"大本钟位于哪座城市？", {"巴黎", "都柏林", "爱丁堡", "伦敦"}, "D"},
             {"大本钟所在的钟楼属于哪座建筑？", {"威斯敏斯特宫", "白金汉宫", "伦敦塔", "圣保罗大教堂"}, "A"},
             {"大本钟所在的钟楼2012年改名为什么？", {"维多利亚塔", "王冠塔", "伊丽莎白塔", "温莎塔"}, "C"},
             {"“大本钟”这个名字原本指的是什么？", {"整座钟楼", "塔内的大钟", "钟面", "钟摆"}, "B"}}}}}},
        {"ws02",
         "环球奇观园",
         "探访亚非古老奇观",
         {{"lm0201",
           "building_tajmahal",
           "泰姬陵",
           "泰姬陵位于印度阿格拉的亚穆纳河畔，是莫卧儿皇帝沙贾汗为纪念妻子修建的白色大理石陵墓。",
           {{{"泰姬陵位于哪个国家？", {"巴基斯坦", "伊朗", "印度", "孟加拉国"}, "C"},
             {"泰姬陵是沙贾汗为谁修建的？", {"他的妻子", "他的母亲", "他的女儿", "他自己"}, "A"},
             {"泰姬陵的主体主要用什么材料建造？", {"红砖", "白色大理石", "花岗岩", "青铜"}, "B"},
             {"泰姬陵坐落在哪条河的岸边？", {"恒河", "印度河", "湄公河", "亚穆纳河"}, "D"}}}},
          {"lm0202",
           "building_pyramid",
           "胡夫金字塔",
           "胡夫金字塔位于埃及吉萨高原，是古埃及规模最大的金字塔，也是古代世界七大奇迹中唯一留存至今的一个。",
           {{{"胡夫金字塔位于哪个国家？", {"墨西哥", "埃及", "苏丹", "希腊"}, "B"},
             {"胡夫金字塔是为谁修建的陵墓？", {"一位罗马皇帝", "一位波斯国王", "亚历山大大帝", "古埃及法老胡夫"}, "D"},
             {"胡夫金字塔位于哪个高原上？", {"吉萨高原", "西奈高原", "埃塞俄比亚高原", "青藏高原"}, "A"},
             {"胡夫金字塔在古代世界七大奇迹中有什么特别之处？", {"最晚建成", "位于欧洲", "唯一基本完整保存至今", "已经消失"}, "C"}}}},
          {"lm0203",
           "building_angkor",
           "吴哥窟",
           "吴哥窟位于柬埔寨，建于十二世纪，最初是供奉毗湿奴的印度教寺庙，其图案出现在柬埔寨国旗上。",
           {{{"吴哥窟位于哪个国家？", {"泰国", "越南", "老挝", "柬埔寨"}, "D"},
             {"吴哥窟最初是供奉哪位神的寺庙？", {"湿婆", "毗湿奴", "梵天", "因陀罗"}, "B"},
             {"吴哥窟的图案出现在哪个国家的国旗上？", {"柬埔寨", "泰国", "缅甸", "印度"}, "A"},
             {"吴哥窟主要建于哪个世纪？", {"8世纪", "10世纪", "12世纪", "15世纪"}, "C"}}}}}},
    };
    // Built from `scenes`, which is initialized just before it. The lambda needs no capture for
    // `scenes` because that is a static local.
    static const std::vector<SceneSeed> all = [] {
        // A copy, so the base table stays as written while the further parks are appended.
        // Searches below run on `scenes`, which has the base parks only.
        std::vector<SceneSeed> list = scenes;
        for (const ExtraParkSeed& extra : EXTRA_PARKS) {
            // Refers into `scenes` and not into `list`, whose elements may move when it grows.
            // Each `landmarksOf` must name a park in `scenes`, because the search result is
            // dereferenced directly.
            const SceneSeed& base =
                *std::find_if(scenes.begin(), scenes.end(), [&](const SceneSeed& s) { return s.sceneId == extra.landmarksOf; });
            SceneSeed park{extra.sceneId, extra.name, extra.subName, base.landmarks, base.sceneId};
            for (LandmarkSeed& l : park.landmarks) {
                // Must come before the id is rewritten below: this keeps the base id, such as
                // "lm0101", under which the picture and the sound files are stored.
                l.contentOf = l.landmarkId;
                // "lm0101" of ws01 becomes "lm0301" in ws03.
                l.landmarkId = "lm" + park.sceneId.substr(2) + l.landmarkId.substr(4);
            }
            list.push_back(std::move(park));
        }
        return list;
    }();
    return all;
}

// A player of the ranking with one finished round per entry of `roundCoins`. An entry may be
// negative, as the last player's -20 shows.
struct RankingPlayerSeed {
    const char* userId;
    const char* nickname;
    std::vector<std::int64_t> roundCoins;
};

// The order decides both the player numbers and the days of the rounds, since SeedRankingPlayers
// counts both upwards through this table. Adding a round to an early player shifts the dates of
// all rounds after it.
const std::vector<RankingPlayerSeed>& RankingPlayers() {
    static const std::vector<RankingPlayerSeed> players = {
        {"u8jzPde0IgxLd6GncfBAe", "紫禁寻宝人", {480, 420, 360}},
        {"pfJBd0Kh8oOOL8dKLzdoc", "故宫小达人", {600, 520}},
        {"J2isAjIhKtJ0RlgLKOmxg", "金币收藏家", {350, 330, 300}},
        {"JTeKdNnFRIBXuDL7DxtpY", "御花园漫步", {460, 400}},
        {"lSXpfKtHF4vUCsMehGAkW", "太和殿前", {390, 360}},
        {"vj7FAc9QeWJKY40uvSwMF", "乾清宫主", {340, 300}},
        {"LZDe1f8rESQedUStPKR0C", "午门守望者", {520}},
        {"sTy4Qwb8DwkNhFdnXsiVp", "慈宁宫客", {230, 200}},
        {"zz63FfkCzJr4i0B3JrTAw", "宁寿宫游", {350}},
        {"R4y9ojfljoQoaF1Llqsaj", "神武门外", {260}},
        {"AIxNKu8iS2G8NPRVdD53X", "保和殿里", {180}},
        {"83RZJzzzzgEOzdmenCkhv", "乾清门下", {110, -20}},
    };
    return players;
}

// The number of the first player in the table; the others count up from it, so the twelve players
// have 20001 to 20012.
constexpr std::int64_t FIRST_RANKING_PLAYER_NUMBER = 20001;

// Builds a path relative to the content folder. It starts without a slash as long as `folder`
// does, which matters because ContentUrls::Url puts its base directly in front of the stored path.
std::string Path(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Writes each model and then its options, so the model row exists before rows that name its id.
Result<void> SeedModels(Database& db) {
    std::int64_t sort = 1;
    for (const auto& m : Models()) {
        const std::string folder = m.folder;
        const std::string id = m.modelId;
        DG_ASSIGN(insert, db.Prepare("INSERT INTO models(model_id, type, name, description, cover, model_url, "
                                     "model_url_android, background_music, created_at, updated_at, publish_status, sort, "
                                     "status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, ?11, 1)"));
        // updated_at is the fixed stamp plus the sort number, which gives each model a different
        // but repeatable value: 1688707412001 for fw001 and 1688707412004 for sc001.
        insert.Bind(1, id)
            .Bind(2, m.type)
            .Bind(3, m.name)
            .Bind(4, m.description)
            .Bind(5, Path(folder, id + "_cover.png"))
            .Bind(6, Path(folder, id + "_ios.glb"))
            .Bind(7, Path(folder, id + "_android.glb"))
            .Bind(8, m.withMusic ? std::optional(Path(folder, id + "_music.mp3")) : std::nullopt)
            .Bind(9, SEED_STAMP)
            .Bind(10, SEED_STAMP + sort)
            .Bind(11, sort);
        ORVEX_TRY(insert.Run());
        ++sort;

        // Starts again at 0 for each model.
        std::int64_t position = 0;
        for (const auto& o : m.options) {
            const std::string key = o.key;
            // The list name is turned into a std::string so that the text is compared; comparing
            // the two pointers would not be reliable. Wishes have their own folder, and models in
            // the same folder share them: fw001 and fw002 both point to
            // fireworks/wishes/wish_xinchun_cover.png.
            const std::string optionFolder = std::string(o.list) == "wishList" ? folder + "/wishes" : folder + "/options";
            DG_ASSIGN(option, db.Prepare("INSERT INTO model_options(model_id, list, position, cover, def, key, name, "
                                         "model_url, model_url_android, sound_url) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
            option.Bind(1, id)
                .Bind(2, o.list)
                .Bind(3, position)
                .Bind(4, Path(optionFolder, key + "_cover.png"))
                .Bind(5, position == 0 ? 1 : 0)
                .Bind(6, key)
                .Bind(7, o.name)
                .Bind(8, o.withPackage ? std::optional(Path(optionFolder, key + "_ios.glb")) : std::nullopt)
                .Bind(9, o.withPackage ? std::optional(Path(optionFolder, key + "_android.glb")) : std::nullopt)
                .Bind(10, o.withSound ? std::optional(Path(folder + "/sounds", key + ".mp3")) : std::nullopt);
            ORVEX_TRY(option.Run());
            ++position;
        }
    }
    return {};
}

// Writes the one treasure game first, then its halls, brackets and antiques, which all carry its
// id.
Result<void> SeedGame(Database& db) {
    // SeedRankingPlayers repeats this id as a literal for the past rounds, so both must change
    // together.
    const std::string gameId = "1612379834439192577";
    DG_ASSIGN(game, db.Prepare("INSERT INTO games(game_id, name, share_icon, type, duration, daily_quota, "
                               "antiques_per_round, model_updated_at, model_url, model_url_android, music) "
                               "VALUES (?1, ?2, ?3, 1, 300, 3, 3, ?4, ?5, ?6, ?7)"));
    // The fixed numbers in the statement above are a round duration of 300 seconds, a daily quota
    // of 3 and 3 antiques per round. The past rounds of SeedRankingPlayers expire after the same
    // 300 seconds.
    game.Bind(1, gameId)
        .Bind(2, "故宫寻宝")
        .Bind(3, "treasure/share_icon.png")
        .Bind(4, SEED_STAMP)
        .Bind(5, "treasure/palace_ios.glb")
        .Bind(6, "treasure/palace_android.glb")
        .Bind(7, EncodeList({"treasure/music/background.mp3"}));
    ORVEX_TRY(game.Run());

    std::int64_t position = 0;
    for (const auto& p : PLACES) {
        const std::string id = p.placeId;
        DG_ASSIGN(place, db.Prepare("INSERT INTO places(place_id, game_id, position, name, "
                                    "description, pics) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        place.Bind(1, id)
            .Bind(2, gameId)
            .Bind(3, position++)
            .Bind(4, p.name)
            .Bind(5, p.desc)
            .Bind(6, EncodeList({"treasure/places/" + id + "_1.jpg", "treasure/places/" + id + "_2.jpg"}));
        ORVEX_TRY(place.Run());
    }

    // Generic because the two bracket tables are arrays of different sizes and so of different
    // types. The return type has to be spelled out, as none can be deduced from `return {}`.
    auto addBrackets = [&](const char* kind, const auto& brackets) -> Result<void> {
        // Counted separately for each call, so coin brackets have positions 0 to 2 and bomb
        // brackets 0 to 1; `kind` tells them apart.
        std::int64_t index = 0;
        for (const auto& b : brackets) {
            DG_ASSIGN(bracket, db.Prepare("INSERT INTO brackets(game_id, kind, position, box_num, "
                                          "per_gold_coin_num) VALUES (?1, ?2, ?3, ?4, ?5)"));
            bracket.Bind(1, gameId).Bind(2, kind).Bind(3, index++).Bind(4, b.boxNum).Bind(5, b.perGoldCoinNum);
            ORVEX_TRY(bracket.Run());
        }
        return {};
    };
    ORVEX_TRY(addBrackets("coin", COIN_BRACKETS));
    ORVEX_TRY(addBrackets("bomb", BOMB_BRACKETS));

    // The counter stands at 8 after the halls, so it is reset for the antiques to start at 0.
    position = 0;
    for (const auto& a : ANTIQUES) {
        const std::string id = a.antiqueId;
        DG_ASSIGN(antique, db.Prepare("INSERT INTO antiques(antique_id, game_id, position, name, description, cover, "
                                      "gold_coin_num) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        antique.Bind(1, id)
            .Bind(2, gameId)
            .Bind(3, position++)
            .Bind(4, a.name)
            .Bind(5, a.desc)
            .Bind(6, "treasure/antiques/" + id + ".png")
            .Bind(7, a.coins);
        ORVEX_TRY(antique.Run());
    }
    return {};
}

// Writes parks, their landmarks and the landmarks' questions in three nested loops, parents first.
// Each row keeps its own id while borrowed files are found through `contentOf`.
Result<void> SeedScenes(Database& db) {
    std::int64_t sort = 1;
    for (const auto& s : Scenes()) {
        const std::string id = s.sceneId;
        // Only the music is borrowed at park level. For ws03 this gives world/ws01_music.mp3,
        // while the icon and packages below keep the park's own id, as in world/ws03_icon.png.
        const std::string musicOf = s.contentOf.empty() ? id : s.contentOf;
        DG_ASSIGN(scene, db.Prepare("INSERT INTO scenes(scene_id, name, icon, sub_name, model_url_android, model_url_ios, "
                                    "music, sort, status, created_at, updated_at, model_updated_at) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9, ?9, ?9)"));
        // Parameter 9 appears three times in the statement, so this one stamp fills created_at,
        // updated_at and model_updated_at.
        scene.Bind(1, id)
            .Bind(2, s.name)
            .Bind(3, "world/" + id + "_icon.png")
            .Bind(4, s.subName)
            .Bind(5, "world/" + id + "_android.glb")
            .Bind(6, "world/" + id + "_ios.glb")
            .Bind(7, EncodeList({"world/" + musicOf + "_music.mp3"}))
            .Bind(8, sort++)
            .Bind(9, SEED_STAMP);
        ORVEX_TRY(scene.Run());

        std::int64_t position = 0;
        for (const auto& l : s.landmarks) {
            const std::string lid = l.landmarkId;
            // Names the narration and picture files. Landmark lm0301 is stored under its own id
            // but shows world/landmarks/lm0101.jpg.
            const std::string filesOf = l.contentOf.empty() ? lid : l.contentOf;
            DG_ASSIGN(landmark, db.Prepare("INSERT INTO landmarks(landmark_id, scene_id, position, landmark_key, name, "
                                           "description, audio, image, image_width, image_height, image_size, coordinate, "
                                           "music, status, created_at, updated_at) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1280.0, 720.0, 0.0, '', '[]', 1, ?9, ?9)"));
            landmark.Bind(1, lid)
                .Bind(2, id)
                .Bind(3, position++)
                .Bind(4, l.key)
                .Bind(5, l.name)
                .Bind(6, l.desc)
                .Bind(7, EncodeList({"world/landmarks/" + filesOf + "_desc.mp3"}))
                .Bind(8, "world/landmarks/" + filesOf + ".jpg")
                .Bind(9, SEED_STAMP);
            ORVEX_TRY(landmark.Run());

            std::int64_t qPosition = 0;
            for (const auto& q : l.questions) {
                // Must be taken before `qPosition` is advanced in the bind chain below. The four
                // questions get the letters a to d.
                const char letter = static_cast<char>('a' + qPosition);
                // With a std::string argument, append(lid, 2) adds the text from index 2 on, so
                // "lm0301" gives "q0301a". With a const char* the same call would add the first
                // two characters instead, so `lid` and `filesOf` must stay std::string.
                const std::string qid = std::string(1, 'q').append(lid, 2).append(1, letter);
                // The same scheme built on the base landmark: question q0301a plays q0101a.mp3.
                const std::string audioOf = std::string(1, 'q').append(filesOf, 2).append(1, letter);
                nlohmann::json options = nlohmann::json::array();
                // Each push adds a two-element array, because `options` is an array and not an
                // object. The stored text is a list of pairs such as [["A", ...], ["B", ...]],
                // which keeps the order of the options.
                for (size_t i = 0; i < q.options.size(); ++i) options.push_back({std::string(1, static_cast<char>('A' + i)), q.options[i]});
                DG_ASSIGN(question, db.Prepare("INSERT INTO questions(question_id, landmark_id, position, title, title_audio, "
                                               "options, answer, status, created_at, updated_at) "
                                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, ?8, ?8)"));
                question.Bind(1, qid)
                    .Bind(2, lid)
                    .Bind(3, qPosition++)
                    .Bind(4, q.title)
                    .Bind(5, "world/questions/" + audioOf + ".mp3")
                    .Bind(6, options.dump())
                    .Bind(7, EncodeList({q.answer}))
                    .Bind(8, SEED_STAMP);
                ORVEX_TRY(question.Run());
            }
        }
    }
    return {};
}

// Writes each ranking player and then that player's finished rounds. The users get no token hash.
Result<void> SeedRankingPlayers(Database& db) {
    std::int64_t number = FIRST_RANKING_PLAYER_NUMBER;
    // Declared outside the player loop so that it runs on from one player to the next. The first
    // player's rounds take days 0 to 2 and the second's days 3 and 4, so no two seeded rounds
    // start at the same time.
    std::int64_t day = 0;
    for (const auto& p : RankingPlayers()) {
        const std::string userId = p.userId;
        DG_ASSIGN(user, db.Prepare("INSERT INTO users(user_id, token_sha256, nickname, avatar, "
                                   "number) VALUES (?1, NULL, ?2, ?3, ?4)"));
        user.Bind(1, userId).Bind(2, p.nickname).Bind(3, "users/" + userId + ".png").Bind(4, number++);
        ORVEX_TRY(user.Run());
        int index = 0;
        for (std::int64_t coins : p.roundCoins) {
            // For the second player's first round `day` is 3, which gives 1704067200000 + 3 *
            // 86400000 = 1704326400000.
            const std::int64_t start = PAST_ROUNDS_START + (day++) * DAY_MS;
            // The id joins the player and a round number from 1, so it is unique and the same in
            // every new database. The times agree with the other fields: the end is 240000 ms
            // after the start, matching the duration of 240.0 seconds. Coins, box counts and
            // duration appear both in `detail` and as fields of their own, so change both
            // together.
            RoundRow round{.roundId = "seed-" + userId + "-" + std::to_string(++index),
                           .userId = userId,
                           .gameId = "1612379834439192577",
                           .status = ROUND_CLOSED,
                           .startAt = start,
                           .endAt = start + 240000,
                           .expireAt = start + 300000,
                           .rule = "{}",
                           .detail = nlohmann::json{{"collectBoxNum", 12},
                                                    {"collectBombBoxNum", 1},
                                                    {"collectAntiqueList", nlohmann::json::array()},
                                                    {"collectGoldCoinNum", coins},
                                                    {"duration", 240.0}}
                                         .dump(),
                           .coins = coins,
                           .boxNum = 12,
                           .bombBoxNum = 1,
                           .duration = 240.0};
            // Writes the figures twice: inside the `detail` text and as separate columns.
            DG_ASSIGN(insert, db.Prepare("INSERT INTO rounds(round_id, user_id, game_id, status, start_at, end_at, "
                                         "expire_at, rule, detail, coins, box_num, bomb_box_num, duration) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"));
            insert.Bind(1, round.roundId)
                .Bind(2, round.userId)
                .Bind(3, round.gameId)
                .Bind(4, round.status)
                .Bind(5, round.startAt)
                .Bind(6, round.endAt)
                .Bind(7, round.expireAt)
                .Bind(8, round.rule)
                .Bind(9, round.detail)
                .Bind(10, round.coins)
                .Bind(11, round.boxNum)
                .Bind(12, round.bombBoxNum)
                .Bind(13, round.duration);
            ORVEX_TRY(insert.Run());
        }
    }
    return {};
}

}  // namespace

// Runs the four parts in order and stops at the first error, returning it. The ids are fixed and
// the inserts plain, so this is for a database that does not hold these rows yet. No transaction
// is opened here: undoing the rows written before a failure is up to the caller. The game goes in
// before the past rounds that name it.
Result<void> SeedDatabase(Database& db) {
    ORVEX_TRY(SeedModels(db));
    ORVEX_TRY(SeedGame(db));
    ORVEX_TRY(SeedScenes(db));
    ORVEX_TRY(SeedRankingPlayers(db));
    return {};
}

}  // namespace devgateway
