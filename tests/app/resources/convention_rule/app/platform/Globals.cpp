// Each line that breaks a rule ends in a comment saying which; the scan
// must report exactly those lines.

#include "Globals.h"

extern int g_declaredElsewhere;

namespace {

Prompter *g_installed = nullptr;
bool g_unlisted = false; // breaks: global
std::atomic<int> g_counted{0}; // breaks: global
int g_first = 0, g_second = 0; // breaks: global
const char *const g_names[] = {"a", "b"}; // breaks: global
int g_notAGlobalList = 1; // breaks: global
int s_plain = 0; // breaks: global
const char *s_lastName = nullptr; // breaks: global
const QString kName = QStringLiteral("Name");
constexpr int kSize = 3;
const char *const kNames[] = {"a", "b"};
const std::array<int, 2> kPair{1, 2};
void (*s_handler)(int) = nullptr; // breaks: global
int Twice(int value);

} // namespace

static int s_counter = 0; // breaks: global
static QPixmap *const s_picture = new QPixmap; // breaks: global
static const std::unique_ptr<QPixmap> s_owned = std::make_unique<QPixmap>(); // breaks: global
static const std::unique_ptr<const QPixmap> kOwned = std::make_unique<const QPixmap>();
static int Count();

class Registry {
    Q_OBJECT
public:
    static std::function<int(int)> s_hook; // breaks: global
    static inline int s_made = 0; // breaks: global
    static const int kLimit = 3;
    static constexpr int kMost = 4;
    static int Count();
    static std::function<int(int)> Hook();
    int m_member = 0;

private:
    static QList<Registry *> s_all; // breaks: global
};

std::function<int(int)> Registry::s_hook;

CGenerator *g_current = nullptr;

// A function's statics: globals in another form, unless their objects are const.
std::vector<Step> &Clipboard()
{
    static std::vector<Step> g_clipboard; // breaks: global
    return g_clipboard;
}

QIcon KindIcon(int kind)
{
    static QHash<int, QIcon> cache; // breaks: global
    static auto &memo = *new QHash<int, QFont>; // breaks: global
    static Prompter *const prompter = new QtPrompter; // breaks: global
    static std::function<QString()> hook; // breaks: global
    static std::atomic<int> calls{0}, misses{0}; // breaks: global
    static const QList<QIcon> images = BuildImages();
    static constexpr int kMarks[] = {0, 6, 7};
    static const auto &cursors = *new const std::map<int, QCursor>{{1, QCursor()}};
    static const auto table = [] {
        static int built = 0; // breaks: global
        return std::array<QIcon, 2>{};
    }();
    static const QIcon *const kFirst = &images[0];
    static const std::unique_ptr<const QIcon> kOwnedIcon = std::make_unique<const QIcon>();
    static QString name(QStringLiteral("kind")); // breaks: global
    int local = 0;
    const auto count = [&] {
        static int seen = 0; // breaks: global
        return ++seen + local;
    };
    return images.value(kind + count() + kMarks[0]);
}

int NextHandle()
{
    static int g_handles = 0; // breaks: global
    int local = g_first + g_declaredElsewhere;
    g_installed = nullptr;
    return ++g_handles + local;
}

void Reset(Registry &registry)
{
    registry.g_member = 0;
    g_current = nullptr;
}
