#include "tray/tray_texts.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tray {
namespace {

constexpr std::size_t kLocaleCount = 9;

// Column order of the table; column 0 is the fallback.
constexpr std::array<std::string_view, kLocaleCount> kLocales = {"en", "zh", "ja", "vi", "id",
                                                                 "fr", "es", "uz", "ru"};

struct Entry {
  std::string_view key;
  std::array<std::string_view, kLocaleCount> texts;
};

// UTF-8, byte for byte: the Uzbek o‘ is U+2018 and its suffix quote U+2019, the Chinese and
// Japanese idle texts use full-width parentheses, accented letters are precomposed.
constexpr std::array<Entry, 19> kTexts = {{
    {"open",
     {"Open main UI", "打开主界面", "メイン画面を開く", "Mở giao diện chính", "Buka antarmuka utama",
      "Ouvrir l'interface", "Abrir la interfaz", "Asosiy oynani ochish", "Открыть главное окно"}},
    {"start", {"Start", "开始", "開始", "Bắt đầu", "Mulai", "Démarrer", "Iniciar", "Boshlash", "Начать"}},
    {"stop", {"Stop", "停止", "停止", "Dừng", "Hentikan", "Arrêter", "Detener", "To‘xtatish", "Остановить"}},
    {"version",
     {"Version", "版本", "バージョン", "Phiên bản", "Versi", "Version", "Versión", "Versiya", "Версия"}},
    {"quit",
     {"Quit VemtoTracking", "退出 VemtoTracking", "VemtoTracking を終了", "Thoát VemtoTracking",
      "Keluar dari VemtoTracking", "Quitter VemtoTracking", "Salir de VemtoTracking",
      "VemtoTracking’dan chiqish", "Выйти из VemtoTracking"}},
    {"startTask",
     {"Start a task", "开始任务", "タスクを開始", "Bắt đầu một việc", "Mulai tugas", "Démarrer une tâche",
      "Iniciar una tarea", "Vazifani boshlash", "Начать задачу"}},
    {"stopTimer",
     {"Stop timer", "停止计时", "タイマーを停止", "Dừng bộ đếm", "Hentikan timer", "Arrêter le minuteur",
      "Detener el temporizador", "Taymerni to‘xtatish", "Остановить таймер"}},
    {"tip_tracking",
     {"tracking", "正在跟踪", "トラッキング中", "đang theo dõi", "melacak", "suivi en cours",
      "en seguimiento", "kuzatuv faol", "идёт учёт"}},
    {"tip_idle",
     {"idle (not counting)", "空闲（未计数）", "アイドル（カウントなし）", "không hoạt động (không tính)",
      "diam (tidak menghitung)", "inactif (pas de comptage)", "inactivo (sin contar)",
      "faollik yo‘q (vaqt hisoblanmaydi)", "простой (время не учитывается)"}},
    {"tip_task_idle",
     {"no recent input", "近期无输入", "最近の入力なし", "không có thao tác gần đây", "tidak ada input baru",
      "aucune saisie récente", "sin actividad reciente", "yaqinda kiritish bo‘lmadi",
      "нет недавних действий"}},
    {"tip_paused",
     {"paused", "已暂停", "一時停止中", "đã tạm dừng", "dijeda", "en pause", "en pausa",
      "vaqtincha to‘xtatilgan", "на паузе"}},
    {"tip_stopped",
     {"timer stopped", "计时器已停止", "タイマー停止中", "bộ đếm giờ đã dừng", "timer berhenti",
      "minuteur arrêté", "temporizador detenido", "taymer to‘xtagan", "таймер остановлен"}},
    {"tip_held",
     {"recording held: the disk is full, free up %size%", "记录已暂存：磁盘已满，请释放 %size%",
      "記録を保留中：ディスクがいっぱいです。%size% を空けてください",
      "đang giữ bản ghi: ổ đĩa đầy, hãy giải phóng %size%", "perekaman ditahan: disk penuh, kosongkan %size%",
      "enregistrement en attente : disque plein, libérez %size%",
      "registro en espera: el disco está lleno, libera %size%",
      "yozuv kutishda: disk to‘lgan, %size% joy bo‘shating",
      "запись удерживается: диск заполнен, освободите %size%"}},
    {"tip_held_full",
     {"recording held: the disk is full", "记录已暂存：磁盘已满", "記録を保留中：ディスクがいっぱいです",
      "đang giữ bản ghi: ổ đĩa đầy", "perekaman ditahan: disk penuh",
      "enregistrement en attente : disque plein", "registro en espera: el disco está lleno",
      "yozuv kutishda: disk to‘lgan", "запись удерживается: диск заполнен"}},
    {"tip_held_quota",
     {"recording held: your disk quota is reached", "记录已暂存：已达到磁盘配额",
      "記録を保留中：ディスク容量の割り当て上限に達しました",
      "đang giữ bản ghi: đã hết hạn mức ổ đĩa của bạn", "perekaman ditahan: kuota disk Anda sudah habis",
      "enregistrement en attente : votre quota de disque est atteint",
      "registro en espera: se alcanzó tu cuota de disco", "yozuv kutishda: disk kvotangiz tugadi",
      "запись удерживается: исчерпана ваша дисковая квота"}},
    {"tip_held_disk_error",
     {"recording held: the disk reports errors", "记录已暂存：磁盘报告错误",
      "記録を保留中：ディスクがエラーを報告しています", "đang giữ bản ghi: ổ đĩa báo lỗi",
      "perekaman ditahan: disk melaporkan galat", "enregistrement en attente : le disque signale des erreurs",
      "registro en espera: el disco informa errores", "yozuv kutishda: disk xatolar haqida xabar bermoqda",
      "запись удерживается: диск сообщает об ошибках"}},
    {"tip_held_unavailable",
     {"recording held: local storage unavailable", "记录已暂存：本地存储不可用",
      "記録を保留中：ローカル保存領域を利用できません", "đang giữ bản ghi: bộ nhớ trên máy không dùng được",
      "perekaman ditahan: penyimpanan lokal tidak tersedia",
      "enregistrement en attente : stockage local indisponible",
      "registro en espera: almacenamiento local no disponible", "yozuv kutishda: mahalliy ombor mavjud emas",
      "запись удерживается: локальное хранилище недоступно"}},
    {"held_kept",
     {"Quitting keeps held recording until the next start; logging out loses it",
      "退出后暂存的记录保留到下次启动；注销会丢失它",
      "終了しても保留中の記録は次回の起動まで残ります（ログアウトすると失われます）",
      "Khi thoát, bản ghi đang giữ được giữ đến lần khởi động sau; đăng xuất sẽ làm mất nó",
      "Jika keluar, rekaman yang ditahan disimpan sampai dibuka lagi; keluar dari sesi menghapusnya",
      "Quitter garde l'enregistrement en attente jusqu'au prochain démarrage ; se déconnecter le perd",
      "Salir guarda el registro en espera hasta el próximo inicio; cerrar la sesión lo pierde",
      "Chiqish kutishdagi yozuvni keyingi ishga tushirishgacha saqlaydi; tizimdan chiqish uni yo‘qotadi",
      "При выходе удерживаемая запись сохранится до следующего запуска; выход из сеанса её потеряет"}},
    {"held_lost",
     {"Quitting now loses the held recording", "现在退出会丢失暂存的记录",
      "今終了すると保留中の記録は失われます", "Thoát bây giờ sẽ làm mất bản ghi đang giữ",
      "Keluar sekarang akan menghilangkan rekaman yang ditahan",
      "Quitter maintenant perd l'enregistrement en attente", "Salir ahora pierde el registro en espera",
      "Hozir chiqsangiz, kutishdagi yozuv yo‘qoladi", "Выход сейчас приведёт к потере удерживаемой записи"}},
}};

std::size_t column_of(std::string_view locale) {
  const auto found = std::find(kLocales.begin(), kLocales.end(), locale);
  return found == kLocales.end() ? 0 : static_cast<std::size_t>(found - kLocales.begin());
}

}  // namespace

std::string tr(std::string_view locale, std::string_view key) {
  const auto entry = std::find_if(kTexts.begin(), kTexts.end(),
                                  [key](const Entry& candidate) { return candidate.key == key; });
  if (entry == kTexts.end()) return std::string(key);
  return std::string(entry->texts[column_of(locale)]);
}

}  // namespace tray
