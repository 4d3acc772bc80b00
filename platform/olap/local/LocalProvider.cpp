/*
 * Builds the object model's catalog over a loaded cube file and answers statements through the
 * connection's own MDX engine. catalogMeta walks each cube's dimensions and their hierarchies in
 * store order, copying names and levels. It gives every hierarchy a StoreMembers that reads
 * members straight out of the HierarchyStore by index. execute evaluates directly when it is not
 * on the application's thread. On that thread it hands the statement to a worker thread and keeps
 * the event loop running until the worker reports back, carrying the worker's result or exception
 * over to the caller.
 */
#include "platform/olap/local/LocalProvider.h"

#include "platform/olap/local/SharedCubeFile.h"
#include "platform/runtime/CallWait.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>

namespace platform::olap::local {

namespace {

// The object model's view of one hierarchy of the store. Ids are member indices.
class StoreMembers final : public MemberSource
{
public:
    // m_h refers into the CubeFile, and m_file shares ownership of that file, so the referenced
    // hierarchy lives at least as long as this source.
    StoreMembers(std::shared_ptr<const CubeFile> file, const HierarchyStore &hierarchy)
        : m_file(std::move(file)), m_h(hierarchy)
    {}

    int levelMemberCount(int level) const override
    {
        // A level's members are one contiguous run of the hierarchy's member array, starting at
        // firstMember.
        return m_h.levels[std::size_t(level)].memberCount;
    }
    int levelMember(int level, int index) const override
    {
        // No bounds check: index must lie in [0, memberCount). Example: a level with firstMember 3
        // gives id 5 for index 2.
        return m_h.levels[std::size_t(level)].firstMember + index;
    }
    QString memberName(int id) const override { return m_h.names[std::size_t(id)]; }
    QString memberCaption(int id) const override { return m_h.captions[std::size_t(id)]; }
    QString memberUniqueName(int id) const override { return m_h.uniqueNames[std::size_t(id)]; }
    int memberLevel(int id) const override { return m_h.members[std::size_t(id)].level; }
    int memberParent(int id) const override { return m_h.members[std::size_t(id)].parent; }
    int memberChildCount(int id) const override { return m_h.members[std::size_t(id)].childCount; }
    int memberChild(int id, int index) const override
    {
        // A member's children are contiguous in the next level, so the child's id is an offset
        // from firstChild; index must be below childCount.
        return m_h.members[std::size_t(id)].firstChild + index;
    }
    // -1 when no member has this unique name.
    int findMember(QStringView uniqueName) const override { return m_h.findMember(uniqueName); }

private:
    std::shared_ptr<const CubeFile> m_file;
    const HierarchyStore &m_h;
};

} // namespace

std::shared_ptr<const CatalogMeta> catalogMeta(const std::shared_ptr<const CubeFile> &file)
{
    auto catalog = std::make_shared<CatalogMeta>();
    catalog->name = file->schemaName;
    for (const CubeStore &cube : file->cubes) {
        CubeMeta cubeMeta;
        cubeMeta.name = cube.name;
        for (const DimensionStore &dimension : cube.dimensions) {
            DimensionMeta dimensionMeta;
            dimensionMeta.name = dimension.name;
            dimensionMeta.uniqueName = dimension.uniqueName;
            dimensionMeta.dimensionType = dimension.dimensionType;
            // A dimension's hierarchies are the contiguous range [firstHierarchy, firstHierarchy +
            // hierarchyCount) of the cube's hierarchies.
            for (int h = dimension.firstHierarchy;
                 h < dimension.firstHierarchy + dimension.hierarchyCount; ++h) {
                const HierarchyStore &hierarchy = cube.hierarchies[std::size_t(h)];
                HierarchyMeta hierarchyMeta;
                hierarchyMeta.name = hierarchy.name;
                hierarchyMeta.uniqueName = hierarchy.uniqueName;
                for (const LevelStore &level : hierarchy.levels)
                    hierarchyMeta.levels.push_back({level.name, level.uniqueName, level.depth});
                // The member source takes the shared file, which keeps the hierarchy it refers to
                // alive for as long as the catalog holds it.
                hierarchyMeta.members = std::make_shared<StoreMembers>(file, hierarchy);
                dimensionMeta.hierarchies.push_back(std::move(hierarchyMeta));
            }
            cubeMeta.dimensions.push_back(std::move(dimensionMeta));
        }
        catalog->cubes.push_back(std::move(cubeMeta));
    }
    return catalog;
}

// Members are initialised in declaration order, and both the catalog and the engine read m_file,
// so m_file must stay declared first.
LocalProvider::LocalProvider(const QString &path)
    : m_file(sharedCubeFile(path)), m_catalog(catalogMeta(m_file)),
      m_engine(std::make_unique<MdxEngine>(m_file))
{}

std::shared_ptr<const CellsetData> LocalProvider::execute(const QString &statement)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application, or off its thread, no cancel flag is passed, so such a statement
    // cannot be cancelled.
    if (!app || QThread::currentThread() != app->thread())
        return m_engine->result(statement);

    using platform::runtime::CallWait;
    std::atomic<bool> cancel{false};
    // The wait's Cancel raises the flag that the engine polls through its CancelFlag.
    CallWait wait(m_file->path, [&cancel] { cancel.store(true); }, CallWait::Kind::Computation);
    std::shared_ptr<const CellsetData> result;
    std::exception_ptr error;
    std::atomic<bool> finished{false};
    QObject waker; // of the calling thread: an event posted to it ends the wait for events
    // Nothing may escape the worker thread, so any exception is kept in error for the caller.
    // finished is stored only after result or error is written, so a caller that sees it set can
    // read them.
    const auto run = [&] {
        try {
            result = m_engine->result(statement, &cancel);
        } catch (...) {
            error = std::current_exception();
        }
        finished.store(true);
    };
    // The lambdas capture locals by reference; worker->wait() below keeps them alive until the
    // thread ends.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        run();
        QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
    }));
    // The evaluation bounds its own depth by the stack it takes (a few megabytes): room for
    // that whatever the process's default for new threads.
    worker->setStackSize(16u << 20);
    worker->start();
    // A thread that could not be started leaves the statement to this one.
    if (!worker->isRunning() && !finished.load())
        run();
    // Until the wait shows a window of its own, the user's input waits for the statement.
    while (!finished.load())
        QCoreApplication::processEvents(wait.loopFlags());
    // Joins the thread before its captured locals go out of scope and before the QThread is
    // destroyed.
    worker->wait();
    if (error) {
        // Only CallCancelled is replaced, by one naming the file; any other exception propagates
        // unchanged.
        try {
            std::rethrow_exception(error);
        } catch (const platform::runtime::CallCancelled &) {
            throw platform::runtime::CallCancelled(
                QStringLiteral("The statement on the cube file %1 was cancelled.")
                    .arg(m_file->path));
        }
    }
    return result;
}

QStringList LocalProvider::catalogNames() const
{
    return {m_catalog->name};
}

std::shared_ptr<const CatalogMeta> LocalProvider::catalog() const
{
    return m_catalog;
}

} // namespace platform::olap::local
