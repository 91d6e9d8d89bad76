#pragma once
// A temporary home for one run of windows: XDG_CONFIG_HOME points into it and XDG_STATE_HOME
// below it, so neither the support files nor recovery copies reach the real home. What stood in
// both variables before comes back when it goes.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qv {

class private_home {
public:
    private_home()
        : old_config_(qgetenv("XDG_CONFIG_HOME")),
          old_state_(qgetenv("XDG_STATE_HOME")),
          had_config_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          had_state_(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", dir_.filePath(QStringLiteral("state")).toLocal8Bit());
    }
    ~private_home() {
        restore("XDG_CONFIG_HOME", had_config_, old_config_);
        restore("XDG_STATE_HOME", had_state_, old_state_);
    }
    private_home(const private_home&) = delete;
    private_home& operator=(const private_home&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    static void restore(const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir dir_;
    QByteArray old_config_, old_state_;
    bool had_config_, had_state_;
};

}  // namespace qv
