#pragma once
// Answers every prompt through a test's scripted prompter, noting for each
// box what look() says about the windows while it shows (what is busy, what
// else is open): a box is judged by what stands around it, too.

#include "Prompts.h"
#include "ScriptedPrompter.h"

#include <QStringList>

#include <functional>

class BoxWitness : public Prompter {
public:
    BoxWitness(ScriptedPrompter &inner, std::function<QString()> look) : m_inner(inner), m_look(std::move(look))
    {
        InstallPrompter(this);
    }
    ~BoxWitness() override { InstallPrompter(&m_inner); }
    BoxWitness(const BoxWitness &) = delete;
    BoxWitness &operator=(const BoxWitness &) = delete;

    int Message(const MessageRequest &request) override
    {
        seen.append(QString::number(request.textId) + ": " + m_look());
        return m_inner.Message(request);
    }
    FileResult File(const FileRequest &request) override { return m_inner.File(request); }
    QString Folder(const FolderRequest &request) override { return m_inner.Folder(request); }
    int Modal(QDialog &dialog) override { return m_inner.Modal(dialog); }
    bool OpenDocument(DocumentKind kind, const QString &path) override { return m_inner.OpenDocument(kind, path); }

    // For each box, in order: its text id, then what look() said.
    QStringList seen;

private:
    ScriptedPrompter &m_inner;
    std::function<QString()> m_look;
};
