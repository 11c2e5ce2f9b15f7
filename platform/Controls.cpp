#include "platform/Controls.h"

#include "platform/GroupPanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QVarLengthArray>
#include <QVariant>
#include <QChildEvent>
#include <utility>

namespace {
constexpr const char* TagProperty = "tag";

const QObject* TopOf(const QObject* object)
{
    while (const QObject* parent = object->parent())
        object = parent;
    return object;
}

bool Below(const QObject* object, const QObject* root)
{
    for (const QObject* parent = object->parent(); parent; parent = parent->parent())
        if (parent == root)
            return true;
    return false;
}

// The named objects of one top-level object's tree, by name.
struct NameIndex {
    QHash<QString, QVarLengthArray<QPointer<QObject>, 1>> byName;
    // Children added to the tree since the index was made: indexed (with what
    // they hold by then) at the next look-up, since a child is named only
    // after it has been added.
    QList<QPointer<QObject>> added;
    bool stale = true;

    void Build(const QObject* top)
    {
        byName.clear();
        added.clear();
        Add(top);
        stale = false;
    }

    void AddPending()
    {
        const QList<QPointer<QObject>> pending = std::exchange(added, {});
        for (const QPointer<QObject>& child : pending)
            if (child) {
                Name(child.data());
                Add(child.data());
            }
    }

    void Name(QObject* object)
    {
        const QString name = object->objectName();
        if (!name.isEmpty()) {
            auto& named = byName[name];
            if (!named.contains(object))  // indexed already: a holder's earlier controls
                named.append(object);
        }
    }

    // The named descendants of root, each once.
    void Add(const QObject* root)
    {
        QVarLengthArray<const QObject*, 64> pending;
        pending.append(root);
        while (!pending.isEmpty()) {
            const QObject* object = pending.back();
            pending.removeLast();
            for (QObject* child : object->children()) {
                Name(child);
                if (!child->children().isEmpty())
                    pending.append(child);
            }
        }
    }
};

// Keeps one index for each top-level object looked into, and notes each child
// added anywhere in its tree (every such change reaches the application's
// event filters as a child event). A removed child needs no note: a look-up
// takes only a candidate that still lives, holds the name and is below its root.
class NameIndexes : public QObject {
public:
    explicit NameIndexes(QCoreApplication* app) : QObject(app) { app->installEventFilter(this); }

    NameIndex& For(const QObject* top)
    {
        auto found = indexes_.find(top);
        if (found == indexes_.end()) {
            found = indexes_.insert(top, NameIndex{});
            connect(top, &QObject::destroyed, this, [this, top] { indexes_.remove(top); });
        }
        return found.value();
    }

    static NameIndexes* Instance()
    {
        static QPointer<NameIndexes> instance;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || app->thread() != QThread::currentThread())
            return nullptr;
        if (!instance)
            instance = new NameIndexes(app);
        return instance;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ChildAdded && !indexes_.isEmpty() &&
            !(quietUnder_ && (watched == quietUnder_ || Below(watched, quietUnder_)))) {
            const auto found = indexes_.find(TopOf(watched));
            if (found != indexes_.end() && !found->stale) {
                // Past a few hundred new children, making the index again is cheaper.
                if (found->added.size() < MaxAdded)
                    found->added.append(static_cast<QChildEvent*>(event)->child());
                else
                    found->stale = true;
            }
        }
        return false;
    }

public:
    // Children added under root while `build` runs are added to the index
    // of root's tree at the end, instead of having it made again.
    void Indexed(const QObject* root, const std::function<void()>& build)
    {
        const QObject* outer = quietUnder_;
        if (!outer)
            quietUnder_ = root;
        build();
        quietUnder_ = outer;
        if (outer)
            return;
        const auto found = indexes_.find(TopOf(root));
        if (found != indexes_.end() && !found->stale)
            found->Add(root);
    }

private:
    static constexpr qsizetype MaxAdded = 512;
    QHash<const QObject*, NameIndex> indexes_;
    const QObject* quietUnder_ = nullptr;
};

}  // namespace

QObject* FindNamed(const QObject* root, const QString& name, const QMetaObject& type)
{
    if (!root || name.isEmpty())
        return root ? qt_qFindChild_helper(root, name, type, Qt::FindChildrenRecursively) : nullptr;
    NameIndexes* indexes = NameIndexes::Instance();
    if (!indexes)
        return qt_qFindChild_helper(root, name, type, Qt::FindChildrenRecursively);
    const QObject* top = TopOf(root);
    NameIndex& index = indexes->For(top);
    bool fresh = index.stale;
    if (fresh)
        index.Build(top);
    else
        index.AddPending();
    const auto lookUp = [&](QObject** match) {
        int matches = 0;
        const auto found = index.byName.constFind(name);
        if (found == index.byName.constEnd())
            return 0;
        for (const QPointer<QObject>& candidate : *found) {
            QObject* object = candidate.data();
            if (object && object->objectName() == name && type.cast(object) && Below(object, root)) {
                *match = object;
                ++matches;
            }
        }
        return matches;
    };
    QObject* match = nullptr;
    int matches = lookUp(&match);
    // None: a name not made yet is made with its panel's controls; else an
    // index made earlier may miss a control renamed since: made again once.
    if (matches == 0 && MakeDeferredNamed(root, name))
        return FindNamed(root, name, type);
    if (matches == 0 && !fresh) {
        index.Build(top);
        matches = lookUp(&match);
    }
    // One match is the answer; several are looked for in the tree's own order.
    if (matches <= 1)
        return match;
    return qt_qFindChild_helper(root, name, type, Qt::FindChildrenRecursively);
}

void BuildIndexed(const QObject* root, const std::function<void()>& build)
{
    if (NameIndexes* indexes = NameIndexes::Instance())
        indexes->Indexed(root, build);
    else
        build();
}

long long Tag(const QObject* control)
{
    if (!control)
        return 0;
    if (const auto* panel = qobject_cast<const GroupPanel*>(control))
        return panel->PanelTag;
    return control->property(TagProperty).toLongLong();
}

void SetTag(QObject* control, long long tag)
{
    if (auto* panel = qobject_cast<GroupPanel*>(control))
        panel->PanelTag = tag;
    else if (control)
        control->setProperty(TagProperty, QVariant::fromValue(tag));
}

void SetShown(QWidget* control, bool shown)
{
    if (control)
        control->setVisible(shown);
}

void PlaceControl(QWidget* control, int left, int top, int width, int height)
{
    if (control)
        control->setGeometry(left, top, width, height);
}
