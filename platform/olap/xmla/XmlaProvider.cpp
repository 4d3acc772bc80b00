/*
 * Connects to an XMLA endpoint, reads its catalog list once on construction, and turns four
 * discover rowsets (cubes, dimensions, hierarchies, levels) into a catalog's metadata, kept per
 * catalog by case-folded name. The tree is built in stages: each rowset is matched to the stage
 * before it through hash indexes keyed by groupKey, and rows of another catalog, of an unknown
 * parent, with an empty name, or seen before are skipped. Each hierarchy gets a ServerMembers
 * source that fetches its members only when asked for them, through a weak pointer to the shared
 * client. Names are compared everywhere through nameKey, so differently bracketed or cased
 * spellings of one unique name match.
 */
#include "platform/olap/xmla/XmlaProvider.h"

#include "platform/olap/UniqueName.h"
#include "platform/olap/xmla/CellsetMapping.h"
#include "platform/runtime/Error.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace platform::olap::xmla {

namespace {

// "[A].B" and "[a].[b]" are the same name: every part bracketed, compared without case.
QString canonicalName(QStringView text)
{
    // When the text does not split as a unique name, its trimmed text is used as it stands, so
    // such names match only when spelled alike apart from case and outer space.
    QStringList names;
    if (splitUniqueName(text, names))
        return joinUniqueName(names);
    return text.trimmed().toString();
}

// The key of every name index in this file: canonical form, then case-folded, so "[A].B" and
// "[a].[b]" give one key.
QString nameKey(QStringView text)
{
    return canonicalName(text).toCaseFolded();
}

// The columns of one rowset a reader needs, looked up once.
struct Columns
{
    // Positions follow the order of `names`: c[0] is the column of the first name, c[1] of the
    // second, and so on.
    Columns(const Rowset &rows, std::initializer_list<QStringView> names)
    {
        for (QStringView name : names)
            index.push_back(rows.columnIndex(name));
    }
    int operator[](std::size_t i) const { return index[i]; }

    std::vector<int> index;
};

// The members of one hierarchy of a server cube, fetched with MDSCHEMA_MEMBERS as they are
// asked for. Ids index the records in the order members arrived; a member that arrives again
// (as a child, then with its level) keeps its id. No reference into the records is held across
// a request: the request's event loop may run code that fetches more members.
class ServerMembers final : public MemberSource
{
public:
    // A level's unique name with its LEVEL_NUMBER depth; levelOf matches a member row to a level
    // by either.
    struct LevelInfo
    {
        QString uniqueName;
        int depth = 0;
    };

    // m_levels gets one empty slot per level, filled on first request; m_levelKeys is parallel to
    // m_levelInfo, so an index into one is an index into the other.
    ServerMembers(std::weak_ptr<XmlaClient> client, QString catalog, QString cube,
                  QString hierarchy, std::vector<LevelInfo> levels, bool measures)
        : m_client(std::move(client)), m_catalog(std::move(catalog)), m_cube(std::move(cube)),
          m_hierarchy(std::move(hierarchy)), m_hierarchyKey(nameKey(m_hierarchy)),
          m_levelInfo(std::move(levels)), m_measures(measures), m_levels(m_levelInfo.size())
    {
        for (const LevelInfo &level : m_levelInfo)
            m_levelKeys.push_back(nameKey(level.uniqueName));
    }

    int levelMemberCount(int level) const override { return int(levelMembers(level).size()); }
    // The first call for a level fetches it; `index` must be below levelMemberCount(level).
    int levelMember(int level, int index) const override
    {
        return levelMembers(level)[std::size_t(index)];
    }
    QString memberName(int id) const override { return record(id).name; }
    QString memberCaption(int id) const override { return record(id).caption; }
    QString memberUniqueName(int id) const override { return record(id).uniqueName; }
    int memberLevel(int id) const override { return record(id).level; }
    int memberParent(int id) const override;
    int memberChildCount(int id) const override;
    // Fetches the children on first use; `index` must be below memberChildCount(id).
    int memberChild(int id, int index) const override
    {
        loadChildren(id);
        return record(id).children[std::size_t(index)];
    }
    int findMember(QStringView uniqueName) const override;

private:
    // Kept apart from -1 ("no parent") so that memberParent looks a parent up once and then reads
    // the cached answer.
    static constexpr int Unresolved = -2;

    struct Record
    {
        QString name;
        QString caption;
        QString uniqueName;
        QString parentName;
        int level = 0;
        int parent = Unresolved; // -1: none
        int cardinality = -1;    // CHILDREN_CARDINALITY; -1 when not sent
        bool childrenKnown = false;
        std::vector<int> children;
    };

    const Record &record(int id) const { return m_records[std::size_t(id)]; }

    const std::vector<int> &levelMembers(int level) const;
    void loadChildren(int id) const;
    Rowset fetch(QStringView requestType, Restrictions restrictions) const;
    std::vector<int> addMembers(const Rowset &rows) const;
    std::vector<int> addMeasures(const Rowset &rows) const;
    int add(Record record) const;
    int levelOf(QStringView levelUniqueName, QStringView levelNumber) const;

    std::weak_ptr<XmlaClient> m_client;
    QString m_catalog;
    QString m_cube;
    QString m_hierarchy;
    QString m_hierarchyKey;
    std::vector<LevelInfo> m_levelInfo;
    std::vector<QString> m_levelKeys;
    bool m_measures;

    // Mutable because the const MemberSource calls fill these caches lazily.
    mutable std::vector<Record> m_records;
    mutable QHash<QString, int> m_index; // nameKey(unique name) -> id
    // Stops findMember from asking the server again for a name it did not find; add removes a name
    // from here once it arrives.
    mutable QSet<QString> m_missing;     // names the server does not know
    // One slot per level: empty until that level's members have been fetched.
    mutable std::vector<std::optional<std::vector<int>>> m_levels;
};

// Throws once the client is gone, since ServerMembers holds only a weak pointer. Catalog and cube
// are always restricted; the hierarchy is restricted only for MDSCHEMA_MEMBERS, so an
// MDSCHEMA_MEASURES request lists every measure of the cube.
Rowset ServerMembers::fetch(QStringView requestType, Restrictions restrictions) const
{
    const std::shared_ptr<XmlaClient> client = m_client.lock();
    if (!client) {
        throw Error(QStringLiteral("The connection to the server is closed: the members of %1 "
                                   "cannot be read any more")
                        .arg(m_hierarchy));
    }
    restrictions.insert(QStringLiteral("CATALOG_NAME"), m_catalog);
    restrictions.insert(QStringLiteral("CUBE_NAME"), m_cube);
    if (requestType == MdSchemaMembers)
        restrictions.insert(QStringLiteral("HIERARCHY_UNIQUE_NAME"), m_hierarchy);
    return client->discover(requestType, restrictions, {{QStringLiteral("Catalog"), m_catalog}});
}

// The level unique name is tried first, then LEVEL_NUMBER against the depths: a row with no level
// unique name and LEVEL_NUMBER " 2 " maps to the level of depth 2. Answers -1 when neither
// matches.
int ServerMembers::levelOf(QStringView levelUniqueName, QStringView levelNumber) const
{
    if (!levelUniqueName.isEmpty()) {
        const auto found =
            std::find(m_levelKeys.begin(), m_levelKeys.end(), nameKey(levelUniqueName));
        if (found != m_levelKeys.end())
            return int(found - m_levelKeys.begin());
    }
    bool ok = false;
    const int number = levelNumber.trimmed().toInt(&ok);
    for (std::size_t i = 0; ok && i < m_levelInfo.size(); ++i) {
        if (m_levelInfo[i].depth == number)
            return int(i);
    }
    return -1;
}

// A name already indexed keeps its first record and id, and the new record is dropped, so fields
// such as parentName come from the row that arrived first.
int ServerMembers::add(Record member) const
{
    const QString key = nameKey(member.uniqueName);
    if (const auto it = m_index.constFind(key); it != m_index.constEnd())
        return it.value();
    const int id = int(m_records.size());
    m_records.push_back(std::move(member));
    m_index.insert(key, id);
    m_missing.remove(key);
    return id;
}

// The rows of this hierarchy, as ids in the rowset's order.
std::vector<int> ServerMembers::addMembers(const Rowset &rows) const
{
    const Columns c(rows, {u"MEMBER_UNIQUE_NAME", u"MEMBER_NAME", u"MEMBER_CAPTION",
                           u"HIERARCHY_UNIQUE_NAME", u"LEVEL_UNIQUE_NAME", u"LEVEL_NUMBER",
                           u"PARENT_UNIQUE_NAME", u"CHILDREN_CARDINALITY"});
    std::vector<int> ids;
    ids.reserve(std::size_t(rows.rowCount()));
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        // The view is checked before anything is copied, so skipped rows cost no string copies.
        const QStringView uniqueName = rows.view(row, c[0]);
        const QStringView hierarchy = rows.view(row, c[3]);
        // Rows of another hierarchy are skipped; a row with an empty hierarchy column is taken as
        // belonging to this one.
        if (uniqueName.isEmpty() || (!hierarchy.isEmpty() && nameKey(hierarchy) != m_hierarchyKey))
            continue;
        Record member;
        // A row whose level matches no level of this hierarchy is skipped.
        member.level = levelOf(rows.view(row, c[4]), rows.view(row, c[5]));
        if (member.level < 0)
            continue;
        member.uniqueName = uniqueName.toString();
        member.name = rows.value(row, c[1]);
        // Only a null caption falls back to the name; an empty but present caption is kept empty.
        member.caption = rows.isNull(row, c[2]) ? member.name : rows.value(row, c[2]);
        member.parentName = rows.value(row, c[6]);
        bool ok = false;
        // A missing or non-numeric CHILDREN_CARDINALITY becomes -1, which memberChildCount treats
        // as unknown and answers by fetching.
        const int cardinality = rows.view(row, c[7]).trimmed().toInt(&ok);
        member.cardinality = ok ? cardinality : -1;
        ids.push_back(add(std::move(member)));
    }
    return ids;
}

std::vector<int> ServerMembers::addMeasures(const Rowset &rows) const
{
    const Columns c(
        rows, {u"MEASURE_UNIQUE_NAME", u"MEASURE_NAME", u"MEASURE_CAPTION", u"MEASURE_IS_VISIBLE"});
    std::vector<int> ids;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        // A measure marked not visible ("false" in any case) is skipped; an empty visibility
        // column counts as visible.
        if (rows.view(row, c[0]).isEmpty()
            || rows.view(row, c[3]).trimmed().compare(u"false", Qt::CaseInsensitive) == 0)
            continue;
        Record member;
        member.uniqueName = rows.value(row, c[0]);
        member.name = rows.value(row, c[1]);
        member.caption = rows.isNull(row, c[2]) ? member.name : rows.value(row, c[2]);
        // Measures are flat: no parent, and a cardinality of 0 so memberChildCount answers 0
        // without a request.
        member.parent = -1;
        member.cardinality = 0;
        ids.push_back(add(std::move(member)));
    }
    return ids;
}

const std::vector<int> &ServerMembers::levelMembers(int level) const
{
    // The slot is only checked here; it is looked up again after the fetches, because a call made
    // while the request waits may fill it.
    auto &slot = m_levels[std::size_t(level)];
    if (slot)
        return *slot;
    const Rowset rows =
        fetch(MdSchemaMembers,
              {{QStringLiteral("LEVEL_UNIQUE_NAME"), m_levelInfo[std::size_t(level)].uniqueName}});
    std::vector<int> ids;
    // A level request may also bring members of other levels; they are added to the records but
    // not listed for this level.
    for (int id : addMembers(rows)) {
        if (record(id).level == level)
            ids.push_back(id);
    }
    // A server that leaves the measures out of MDSCHEMA_MEMBERS lists them in MDSCHEMA_MEASURES.
    if (ids.empty() && m_measures)
        ids = addMeasures(fetch(MdSchemaMeasures, {}));
    // If a nested call filled the slot while the requests waited, its list is kept so that
    // references it already handed out stay valid.
    auto &filled = m_levels[std::size_t(level)];
    if (!filled)
        filled = std::move(ids);
    return *filled;
}

void ServerMembers::loadChildren(int id) const
{
    // Returns at once when the children are known, so each member's children are fetched at most
    // once.
    if (record(id).childrenKnown)
        return;
    // Copied, not referenced: the fetch may add records and move the vector's storage.
    const QString uniqueName = record(id).uniqueName;
    const Rowset rows =
        fetch(MdSchemaMembers, {{QStringLiteral("MEMBER_UNIQUE_NAME"), uniqueName},
                                {QStringLiteral("TREE_OP"), QString::number(TreeOpChildren)}});
    std::vector<int> children = addMembers(rows);
    // Taken only after the fetch, since adding records may reallocate m_records.
    Record &parent = m_records[std::size_t(id)];
    // A nested call may have loaded these children while the request waited; its list is kept.
    if (parent.childrenKnown)
        return;
    // The parent found here overrides any later lookup through parentName.
    for (int child : children)
        m_records[std::size_t(child)].parent = id;
    parent.children = std::move(children);
    parent.childrenKnown = true;
}

// Resolved once and cached; -1 when the member names no parent or the server does not know it. The
// lookup may fetch from the server.
int ServerMembers::memberParent(int id) const
{
    if (record(id).parent != Unresolved)
        return record(id).parent;
    const QString parentName = record(id).parentName;
    const int parent = parentName.isEmpty() ? -1 : findMember(parentName);
    m_records[std::size_t(id)].parent = parent;
    return parent;
}

int ServerMembers::memberChildCount(int id) const
{
    // A count the server reports as zero is taken as it is; any other may be an estimate
    // (servers are allowed one), so the children are fetched and counted.
    if (!record(id).childrenKnown && (m_measures || record(id).cardinality == 0))
        return 0;
    // Reached for a cardinality of -1 or above 0: e.g. a reported 5 still fetches the children and
    // answers their real count.
    loadChildren(id);
    return int(record(id).children.size());
}

// Looks in the cache first; a server request is made only for a name that splits as a unique name,
// is not already known missing, and lies under this hierarchy, e.g. for hierarchy "[geo]" only
// keys starting with "[geo].".
int ServerMembers::findMember(QStringView uniqueName) const
{
    const QString key = nameKey(uniqueName);
    if (const auto it = m_index.constFind(key); it != m_index.constEnd())
        return it.value();
    QStringList names;
    if (!splitUniqueName(uniqueName, names) || m_missing.contains(key)
        || !key.startsWith(m_hierarchyKey + u'.'))
        return -1;
    // Measures are fetched by level, which also reaches the MDSCHEMA_MEASURES fallback; other
    // members are fetched by their canonical name alone.
    if (m_measures) {
        for (std::size_t level = 0; level < m_levels.size(); ++level)
            levelMembers(int(level));
    } else {
        addMembers(fetch(MdSchemaMembers,
                         {{QStringLiteral("MEMBER_UNIQUE_NAME"), canonicalName(uniqueName)}}));
    }
    // Only the member of exactly this name: a server may resolve other spellings to another.
    if (const auto it = m_index.constFind(key); it != m_index.constEnd())
        return it.value();
    // Remembered so the next lookup of this name makes no request.
    m_missing.insert(key);
    return -1;
}

// The 0x1f character keeps the cube and the name apart, so one dimension name in two cubes gives
// two keys.
QString groupKey(QStringView cube, QStringView uniqueName)
{
    return cube.toString().toCaseFolded() + QChar(0x1f) + nameKey(uniqueName);
}

// An empty catalog column counts as this catalog; only a different, non-empty name excludes the
// row.
bool otherCatalog(const Rowset &rows, qsizetype row, int column, const QString &catalog)
{
    const QStringView name = rows.view(row, column);
    return !name.isEmpty() && name.compare(catalog, Qt::CaseInsensitive) != 0;
}

} // namespace

// Only the time and measures types are kept; any other number, or text that is not a number,
// becomes OtherDimension.
int dimensionTypeFromXmla(QStringView dimensionType)
{
    bool ok = false;
    const int type = dimensionType.trimmed().toInt(&ok);
    if (ok && (type == TimeDimension || type == MeasuresDimension))
        return type;
    return OtherDimension;
}

// Throws before any request when the source gives no valid endpoint; the catalog rowset is fetched
// here and kept for catalogNames and chooseCatalog.
XmlaProvider::XmlaProvider(const QString &source)
{
    const QUrl endpoint = endpointForSource(source);
    if (!endpoint.isValid()) {
        throw Error(QStringLiteral("\"%1\" is neither the name of a server nor an http:// or "
                                   "https:// address")
                        .arg(source));
    }
    m_client = std::make_shared<XmlaClient>(endpoint);
    m_catalogs = m_client->discover(DbSchemaCatalogs);
    m_catalogName = chooseCatalog(m_catalogs, QString());
}

XmlaProvider::~XmlaProvider() = default;

// Rows with an empty catalog name are left out.
QStringList XmlaProvider::catalogNames() const
{
    QStringList names;
    const int column = m_catalogs.columnIndex(u"CATALOG_NAME");
    for (qsizetype row = 0; row < m_catalogs.rowCount(); ++row) {
        if (!m_catalogs.view(row, column).isEmpty())
            names.append(m_catalogs.value(row, column));
    }
    return names;
}

// Cached by case-folded catalog name; a miss loads through several requests.
std::shared_ptr<const CatalogMeta> XmlaProvider::catalog() const
{
    const QString key = m_catalogName.toCaseFolded();
    if (const auto it = m_loaded.constFind(key); it != m_loaded.constEnd())
        return it.value();
    std::shared_ptr<const CatalogMeta> meta = load(m_catalogName);
    // A call made while the requests were waiting may have loaded it first: keep that one,
    // so that the connection has one member cache per catalog.
    if (const auto it = m_loaded.constFind(key); it != m_loaded.constEnd())
        return it.value();
    m_loaded.insert(key, meta);
    return meta;
}

// Rebinding clears no cache: a catalog loaded before is answered from m_loaded.
std::shared_ptr<const CatalogMeta> XmlaProvider::bindCatalog(const QString &name)
{
    m_catalogName = chooseCatalog(m_catalogs, name);
    return catalog();
}

// The cell limit goes both to the request and to the mapping of its reply.
std::shared_ptr<const CellsetData> XmlaProvider::execute(const QString &statement)
{
    return std::make_shared<const CellsetData>(
        cellsetFromReply(m_client->execute(statement, m_catalogName, m_cellLimit), m_cellLimit));
}

// An empty name gives a catalog with no cubes and makes no request.
std::shared_ptr<const CatalogMeta> XmlaProvider::load(const QString &name) const
{
    auto meta = std::make_shared<CatalogMeta>();
    meta->name = name;
    if (name.isEmpty())
        return meta;

    const Restrictions inCatalog{{QStringLiteral("CATALOG_NAME"), name}};
    const Properties properties{{QStringLiteral("Catalog"), name}};
    const Rowset cubes = m_client->discover(MdSchemaCubes, inCatalog, properties);
    const Rowset dimensions = m_client->discover(MdSchemaDimensions, inCatalog, properties);
    Rowset hierarchies = m_client->discover(MdSchemaHierarchies, inCatalog, properties);
    // Sorted by ordinal, so hierarchies are added to their dimension in HIERARCHY_ORDINAL order.
    hierarchies.sortByNumber(hierarchies.columnIndex(u"HIERARCHY_ORDINAL"));
    Rowset levels = m_client->discover(MdSchemaLevels, inCatalog, properties);
    // Sorted by LEVEL_NUMBER, so each hierarchy's levels are pushed from the top depth down.
    levels.sortByNumber(levels.columnIndex(u"LEVEL_NUMBER"));

    // Cube name, case-folded -> index in meta->cubes; the first row of a name wins.
    QHash<QString, int> cubeIndex;
    {
        const Columns c(cubes, {u"CATALOG_NAME", u"CUBE_NAME"});
        for (qsizetype row = 0; row < cubes.rowCount(); ++row) {
            const QString cube = cubes.value(row, c[1]);
            const QString key = cube.toCaseFolded();
            if (otherCatalog(cubes, row, c[0], name) || cube.isEmpty() || cubeIndex.contains(key))
                continue;
            cubeIndex.insert(key, int(meta->cubes.size()));
            meta->cubes.push_back(CubeMeta{cube, {}});
        }
    }

    // Dimensions in DIMENSION_ORDINAL order (the client sorts them), each with its default
    // hierarchy's unique name.
    struct DimensionRef
    {
        int cube;
        int dimension;
        QString defaultHierarchy;
    };
    // Keyed by groupKey(cube, dimension unique name); the default hierarchy is stored as a nameKey
    // for the reorder at the end.
    QHash<QString, DimensionRef> dimensionIndex;
    {
        const Columns c(dimensions,
                        {u"CATALOG_NAME", u"CUBE_NAME", u"DIMENSION_NAME", u"DIMENSION_UNIQUE_NAME",
                         u"DIMENSION_TYPE", u"DEFAULT_HIERARCHY"});
        for (qsizetype row = 0; row < dimensions.rowCount(); ++row) {
            const QStringView cube = dimensions.view(row, c[1]);
            const QStringView uniqueName = dimensions.view(row, c[3]);
            const int cubeNumber = cubeIndex.value(cube.toString().toCaseFolded(), -1);
            const QString key = groupKey(cube, uniqueName);
            if (otherCatalog(dimensions, row, c[0], name) || cubeNumber < 0 || uniqueName.isEmpty()
                || dimensionIndex.contains(key))
                continue;
            std::vector<DimensionMeta> &list = meta->cubes[std::size_t(cubeNumber)].dimensions;
            DimensionMeta dimension;
            dimension.name = dimensions.value(row, c[2]);
            dimension.uniqueName = uniqueName.toString();
            dimension.dimensionType = dimensionTypeFromXmla(dimensions.view(row, c[4]));
            dimensionIndex.insert(
                key, {cubeNumber, int(list.size()), nameKey(dimensions.view(row, c[5]))});
            list.push_back(std::move(dimension));
        }
    }

    struct HierarchyRef
    {
        int cube;
        int dimension;
        int hierarchy;
        std::vector<ServerMembers::LevelInfo> levels;
    };
    // Keyed by groupKey(cube, hierarchy unique name).
    QHash<QString, HierarchyRef> hierarchyIndex;
    // Kept because QHash iteration order is not defined: the member sources are built in a fixed
    // order.
    std::vector<QString> hierarchyOrder; // keys in creation order
    {
        const Columns c(hierarchies, {u"CATALOG_NAME", u"CUBE_NAME", u"DIMENSION_UNIQUE_NAME",
                                      u"HIERARCHY_NAME", u"HIERARCHY_UNIQUE_NAME"});
        for (qsizetype row = 0; row < hierarchies.rowCount(); ++row) {
            const QStringView cube = hierarchies.view(row, c[1]);
            const QStringView uniqueName = hierarchies.view(row, c[4]);
            const auto dimension =
                dimensionIndex.constFind(groupKey(cube, hierarchies.view(row, c[2])));
            const QString key = groupKey(cube, uniqueName);
            if (otherCatalog(hierarchies, row, c[0], name) || dimension == dimensionIndex.cend()
                || uniqueName.isEmpty() || hierarchyIndex.contains(key))
                continue;
            std::vector<HierarchyMeta> &list = meta->cubes[std::size_t(dimension->cube)]
                                                   .dimensions[std::size_t(dimension->dimension)]
                                                   .hierarchies;
            HierarchyMeta hierarchy;
            hierarchy.name = hierarchies.value(row, c[3]);
            hierarchy.uniqueName = uniqueName.toString();
            hierarchyIndex.insert(key,
                                  {dimension->cube, dimension->dimension, int(list.size()), {}});
            hierarchyOrder.push_back(key);
            list.push_back(std::move(hierarchy));
        }
    }

    {
        const Columns c(levels, {u"CATALOG_NAME", u"CUBE_NAME", u"HIERARCHY_UNIQUE_NAME",
                                 u"LEVEL_NAME", u"LEVEL_UNIQUE_NAME", u"LEVEL_NUMBER"});
        QSet<QString> seen;
        for (qsizetype row = 0; row < levels.rowCount(); ++row) {
            const QStringView cube = levels.view(row, c[1]);
            const QStringView uniqueName = levels.view(row, c[4]);
            // A non-const lookup, because each level is also appended to the hierarchy's LevelInfo
            // list.
            const auto hierarchy = hierarchyIndex.find(groupKey(cube, levels.view(row, c[2])));
            const QString key = groupKey(cube, uniqueName);
            if (otherCatalog(levels, row, c[0], name) || hierarchy == hierarchyIndex.end()
                || uniqueName.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            LevelMeta level;
            level.name = levels.value(row, c[3]);
            level.uniqueName = uniqueName.toString();
            // A LEVEL_NUMBER that is not a number gives depth 0.
            level.depth = levels.view(row, c[5]).trimmed().toInt();
            meta->cubes[std::size_t(hierarchy->cube)]
                .dimensions[std::size_t(hierarchy->dimension)]
                .hierarchies[std::size_t(hierarchy->hierarchy)]
                .levels.push_back(level);
            hierarchy->levels.push_back({level.uniqueName, level.depth});
        }
    }

    for (const QString &key : hierarchyOrder) {
        // Each key is visited once, so its level list can be moved into the member source.
        HierarchyRef &ref = hierarchyIndex[key];
        CubeMeta &cube = meta->cubes[std::size_t(ref.cube)];
        DimensionMeta &dimension = cube.dimensions[std::size_t(ref.dimension)];
        HierarchyMeta &hierarchy = dimension.hierarchies[std::size_t(ref.hierarchy)];
        // The client converts to a weak pointer here, so member sources do not keep the connection
        // alive.
        hierarchy.members = std::make_shared<ServerMembers>(
            m_client, name, cube.name, hierarchy.uniqueName, std::move(ref.levels),
            dimension.dimensionType == MeasuresDimension);
    }

    // The default hierarchy of each dimension goes first, the others keep their order.
    for (const DimensionRef &ref : std::as_const(dimensionIndex)) {
        std::vector<HierarchyMeta> &list =
            meta->cubes[std::size_t(ref.cube)].dimensions[std::size_t(ref.dimension)].hierarchies;
        // Stable, so the other hierarchies keep their ordinal order; a dimension whose default
        // hierarchy is not listed keeps its order unchanged.
        std::stable_partition(list.begin(), list.end(), [&](const HierarchyMeta &hierarchy) {
            return nameKey(hierarchy.uniqueName) == ref.defaultHierarchy;
        });
    }
    return meta;
}

} // namespace platform::olap::xmla
