// What changed in each released version (same items, same order in each language); languages
// without their own items (Uzbek, Russian) show the English ones.
type Items = readonly string[];
export type ReleaseNotes = Record<string, Record<string, Items>>;

export const releaseNotes: ReleaseNotes = {
  '1.7.10': {
    en: ['Fixed a damaged screenshot being re-sent over and over in the background, wasting battery and data'],
    vi: ['Ảnh chụp màn hình bị hỏng không còn bị tải lên lặp đi lặp lại ở chế độ nền, gây tốn pin và dữ liệu'],
    zh: ['损坏的截图不再在后台反复上传，避免浪费电量和流量'],
    ja: ['壊れたスクリーンショットがバックグラウンドで何度も送信され、電池と通信量を無駄にする問題を修正しました'],
    id: ['Tangkapan layar yang rusak tidak lagi diunggah berulang kali di latar belakang sehingga boros baterai dan data'],
    fr: ['Une capture d’écran abîmée n’est plus renvoyée sans fin en arrière-plan, ce qui gaspillait batterie et données'],
    es: ['Una captura dañada ya no se vuelve a subir una y otra vez en segundo plano, gastando batería y datos'],
  },
  '1.7.3': {
    en: [
      'Fix a member’s name, login or password on the Members screen, or remove them from the workspace',
      'See replies to your feedback — answers appear on the What’s new page, with a badge when one arrives',
      'Projects can be limited to the people who work on them, so your task list only shows yours',
      'A project’s rate now fills in only for people without their own rate, instead of overriding everyone',
      'Fixed the app failing to open when its saved data was damaged, locked or the disk was full',
    ],
    vi: [
      'Trên màn hình Thành viên, giờ bạn có thể sửa tên, tên đăng nhập hoặc mật khẩu của thành viên, hoặc xóa họ khỏi không gian làm việc',
      'Phản hồi cho góp ý của bạn giờ hiện trên trang Có gì mới, kèm huy hiệu khi có phản hồi mới',
      'Dự án có thể chỉ dành cho những người làm trong đó, nên danh sách công việc chỉ hiện việc của bạn',
      'Mức giá của dự án giờ chỉ áp dụng cho người chưa có mức giá riêng, thay vì ghi đè lên mọi người',
      'Ứng dụng giờ vẫn mở được khi dữ liệu đã lưu bị hỏng hoặc bị khóa, hay khi ổ đĩa đầy',
    ],
    zh: [
      '现在可以在“成员”页面修改成员的姓名、登录名或密码，或将其移出工作区',
      '对你反馈的回复现在会显示在“新功能”页面，收到新回复时会有徽标提示',
      '项目可以只对参与的人开放，你的任务列表只显示你自己的任务',
      '项目费率现在只用于没有个人费率的人，不再覆盖所有人的费率',
      '即使保存的数据损坏、被锁定或磁盘已满，应用现在也能正常打开',
    ],
    ja: [
      'メンバー画面でメンバーの名前・ログイン名・パスワードを直したり、ワークスペースから外したりできるようになりました',
      'フィードバックへの返信が「新機能」ページに表示され、届いたときはバッジでお知らせします',
      'プロジェクトを担当者だけに限定できるようになり、タスク一覧には自分のタスクだけが表示されます',
      'プロジェクトの単価は、個人の単価がない人にだけ適用され、全員の単価を上書きしなくなりました',
      '保存データが壊れている・ロックされている、またはディスクがいっぱいでもアプリが開くようになりました',
    ],
    id: [
      'Di layar Anggota kini Anda dapat memperbaiki nama, login, atau kata sandi anggota, atau mengeluarkannya dari ruang kerja',
      'Balasan atas masukan Anda kini muncul di halaman Yang baru, dengan lencana saat ada balasan masuk',
      'Proyek dapat dibatasi untuk orang yang mengerjakannya, sehingga daftar tugas hanya menampilkan tugas Anda',
      'Tarif proyek kini hanya berlaku bagi orang yang belum punya tarif sendiri, bukan menggantikan tarif semua orang',
      'Aplikasi kini tetap terbuka meski data tersimpannya rusak atau terkunci, atau disk penuh',
    ],
    fr: [
      'Sur l’écran Membres, vous pouvez corriger le nom, l’identifiant ou le mot de passe d’un membre, ou le retirer de l’espace de travail',
      'Les réponses à vos retours s’affichent sur la page Nouveautés, avec un badge quand une réponse arrive',
      'Un projet peut être réservé aux personnes qui y travaillent : votre liste ne montre que vos tâches',
      'Le taux d’un projet ne s’applique plus qu’aux personnes sans taux personnel, au lieu de remplacer celui de tous',
      'L’application s’ouvre désormais même si ses données sont abîmées ou verrouillées, ou si le disque est plein',
    ],
    es: [
      'En la pantalla Miembros ahora puedes corregir el nombre, usuario o contraseña de un miembro, o quitarlo del espacio de trabajo',
      'Las respuestas a tus comentarios aparecen en la página Novedades, con una insignia cuando llega una',
      'Un proyecto puede limitarse a quienes trabajan en él, así tu lista de tareas muestra solo las tuyas',
      'La tarifa de un proyecto ahora solo se aplica a quien no tiene tarifa propia, en lugar de reemplazar la de todos',
      'La aplicación ahora se abre aunque sus datos guardados estén dañados o bloqueados, o el disco esté lleno',
    ],
  },
  '1.7.1': {
    en: [
      'Create a task without a project — pick “No project” in the new task window',
      'Fixed a project you just created not showing up on the Tasks screen',
    ],
    vi: [
      'Công việc không còn bắt buộc có dự án — chọn “Không có dự án” trong cửa sổ tạo công việc',
      'Dự án vừa tạo giờ hiện ngay trên màn hình Công việc',
    ],
    zh: ['任务不再必须属于项目——在新建任务窗口中选择“无项目”即可', '刚创建的项目现在会立即出现在“任务”页面'],
    ja: [
      'タスクにプロジェクトは必須ではなくなりました。新規タスク画面で「プロジェクトなし」を選べます',
      '作成したばかりのプロジェクトがすぐにタスク画面に表示されるようになりました',
    ],
    id: [
      'Tugas tidak lagi wajib punya proyek — pilih “Tanpa proyek” di jendela tugas baru',
      'Proyek yang baru dibuat kini langsung muncul di layar Tugas',
    ],
    fr: [
      'Une tâche n’a plus besoin de projet — choisissez « Sans projet » dans la fenêtre de nouvelle tâche',
      'Un projet tout juste créé apparaît désormais tout de suite sur l’écran Tâches',
    ],
    es: [
      'Una tarea ya no necesita proyecto: elige “Sin proyecto” en la ventana de nueva tarea',
      'Un proyecto recién creado ahora aparece enseguida en la pantalla Tareas',
    ],
  },
  '1.7.0': {
    en: [
      // Linux has no menu bar: the timer lives in the tray.
      'Track time against tasks and projects, with a timer you can start and stop from the tray',
      'Send an invoice to your workspace for the hours you logged, and see all your invoices in the app',
      'VemtoTracking now starts when you log in — turn that off, or start it minimized, in Settings',
      "A new What's new page with past release notes, plus a Send feedback form to reach us from the app",
    ],
    vi: [
      'Theo dõi thời gian theo công việc và dự án với bộ hẹn giờ bật, tắt ngay từ khay hệ thống',
      'Gửi hóa đơn cho không gian làm việc theo số giờ đã ghi và xem mọi hóa đơn trong ứng dụng',
      'VemtoTracking giờ tự khởi động khi bạn đăng nhập — tắt tính năng này hoặc khởi động thu nhỏ trong Cài đặt',
      'Trang Có gì mới với các ghi chú phát hành trước đây, cùng biểu mẫu góp ý để liên hệ với chúng tôi ngay trong ứng dụng',
    ],
    zh: [
      '按任务和项目记录时间，计时器可在托盘中启动和停止',
      '按记录的工时向工作区发送发票，并在应用中查看所有发票',
      'VemtoTracking 现在会在登录时自动启动——可在“设置”中关闭，或设为最小化启动',
      '全新的“新功能”页面收录以往的更新说明，还有反馈表单可直接联系我们',
    ],
    ja: [
      'タスクやプロジェクトごとに時間を記録できます。タイマーはトレイから開始・停止できます',
      '記録した時間の請求書をワークスペースに送り、アプリですべての請求書を確認できます',
      'VemtoTracking はログイン時に起動するようになりました。設定でオフにしたり、最小化で起動したりできます',
      '過去のリリースノートを載せた「新機能」ページと、アプリから連絡できるフィードバックフォームを追加しました',
    ],
    id: [
      'Catat waktu untuk tugas dan proyek dengan timer yang dimulai dan dihentikan dari baki sistem',
      'Kirim faktur ke ruang kerja untuk jam yang Anda catat, dan lihat semua faktur di aplikasi',
      'VemtoTracking kini berjalan saat Anda masuk — matikan, atau jalankan dalam keadaan diperkecil, di Pengaturan',
      'Halaman Yang baru dengan catatan rilis sebelumnya, serta formulir masukan untuk menghubungi kami dari aplikasi',
    ],
    fr: [
      'Suivez le temps par tâche et par projet avec un minuteur que vous lancez et arrêtez depuis la zone de notification',
      'Envoyez à votre espace de travail une facture des heures saisies et retrouvez toutes vos factures dans l’application',
      'VemtoTracking démarre désormais à l’ouverture de session — désactivez-le ou démarrez-le réduit dans les Réglages',
      'Une nouvelle page Nouveautés avec les notes des versions précédentes, et un formulaire pour nous écrire depuis l’application',
    ],
    es: [
      'Registra el tiempo por tareas y proyectos con un temporizador que inicias y detienes desde la bandeja',
      'Envía a tu espacio de trabajo una factura por las horas registradas y consulta todas tus facturas en la aplicación',
      'VemtoTracking ahora se abre al iniciar sesión: desactívalo, o ábrelo minimizado, en Ajustes',
      'Una nueva página de Novedades con notas de versiones anteriores y un formulario para escribirnos desde la aplicación',
    ],
  },
  '1.6.0': {
    en: [
      'See reports and screenshots for everyone you track right in the desktop app — no web dashboard needed',
      'Fixed only the latest 60 screenshots being viewable — you can now browse them all',
      'Fixed the web dashboard appearing blank or broken in Firefox and with ad blockers on',
      'Fixed some admin screens showing placeholder values instead of real data',
    ],
    vi: [
      'Báo cáo và ảnh chụp màn hình của mọi người bạn theo dõi giờ có ngay trong ứng dụng máy tính — không cần bảng điều khiển web',
      'Giờ bạn có thể xem toàn bộ ảnh chụp màn hình, không chỉ 60 ảnh mới nhất',
      'Bảng điều khiển web không còn trống hoặc lỗi trên một số trình duyệt hay khi bật trình chặn quảng cáo',
      'Một số màn hình quản trị từng hiện giá trị giữ chỗ thay vì dữ liệu thật; giờ đã hiện số liệu thật',
    ],
    zh: [
      '你跟踪的所有人的报告和截图现在都在桌面应用中——无需网页控制台',
      '现在可以浏览全部截图，而不只是最近的 60 张',
      '网页控制台在部分浏览器或开启广告拦截时不再显示空白或错乱',
      '部分管理页面曾显示占位值而非真实数据，现在显示真实数字',
    ],
    ja: [
      '記録対象の全員のレポートとスクリーンショットをデスクトップアプリで直接見られます。Web ダッシュボードは不要です',
      '最新の 60 枚だけでなく、すべてのスクリーンショットを閲覧できるようになりました',
      '一部のブラウザーや広告ブロッカー使用時に Web ダッシュボードが空白や崩れて表示される問題を修正しました',
      '一部の管理画面で実データの代わりに仮の値が表示されていた問題を修正しました',
    ],
    id: [
      'Laporan dan tangkapan layar semua orang yang Anda lacak kini ada langsung di aplikasi desktop — tanpa dasbor web',
      'Semua tangkapan layar kini dapat dilihat, bukan hanya 60 yang terbaru',
      'Dasbor web tidak lagi tampil kosong atau rusak di beberapa peramban atau saat pemblokir iklan aktif',
      'Beberapa layar admin menampilkan nilai contoh alih-alih data asli; kini menampilkan angka yang sebenarnya',
    ],
    fr: [
      'Les rapports et captures de toutes les personnes suivies sont maintenant dans l’application de bureau — plus besoin du tableau de bord web',
      'Toutes vos captures d’écran sont désormais consultables, pas seulement les 60 dernières',
      'Le tableau de bord web ne s’affiche plus vide ou cassé dans certains navigateurs ou avec un bloqueur de publicité',
      'Certains écrans d’administration montraient des valeurs factices au lieu des vraies données ; ils montrent maintenant les vrais chiffres',
    ],
    es: [
      'Los informes y capturas de todas las personas que registras ahora están en la aplicación de escritorio, sin necesidad del panel web',
      'Ahora puedes ver todas tus capturas, no solo las 60 más recientes',
      'El panel web ya no aparece vacío o roto en algunos navegadores ni con bloqueadores de anuncios',
      'Algunas pantallas de administración mostraban valores de ejemplo en lugar de datos reales; ahora muestran las cifras reales',
    ],
  },
  '1.5.1': {
    en: [
      'Screenshot privacy mode: capture only the active window, and skip the apps you choose.',
      'Dashboard fixes and a new full-screen screenshot viewer.',
    ],
    vi: [
      'Chế độ riêng tư cho ảnh chụp màn hình: chỉ chụp cửa sổ đang dùng và bỏ qua các ứng dụng bạn chọn.',
      'Sửa lỗi bảng điều khiển và trình xem ảnh chụp màn hình toàn màn hình mới.',
    ],
    zh: ['截图隐私模式：只截取当前窗口，并跳过你选择的应用。', '仪表盘修复，并新增全屏截图查看器。'],
    ja: [
      'スクリーンショットのプライバシーモード：前面のウィンドウだけを撮影し、選んだアプリは撮影しません。',
      'ダッシュボードの修正と、新しい全画面スクリーンショットビューアー。',
    ],
    id: [
      'Mode privasi tangkapan layar: hanya jendela di depan yang diambil, dan aplikasi pilihan Anda dilewati.',
      'Perbaikan dasbor dan penampil tangkapan layar layar penuh yang baru.',
    ],
    fr: [
      'Mode confidentialité des captures : seule la fenêtre au premier plan est capturée, et les applications choisies sont ignorées.',
      'Corrections du tableau de bord et nouvelle visionneuse de captures en plein écran.',
    ],
    es: [
      'Modo privado de capturas: solo se captura la ventana en primer plano y se omiten las aplicaciones que elijas.',
      'Correcciones del panel y un nuevo visor de capturas a pantalla completa.',
    ],
  },
};

// Newest first: parts split at ".", "+" and "-", each read as a leading whole number (0 when it
// starts with no digit), a missing part counting as 0; equal versions keep the table's order.
export function sortReleaseVersions(notes: ReleaseNotes = releaseNotes): string[] {
  const parts = (v: string) => v.split(/[.+-]/).map((p) => (/^\d/.test(p) ? parseInt(p, 10) : 0));
  const compare = (a: string, b: string) => {
    const pa = parts(a);
    const pb = parts(b);
    for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
      const d = (pb[i] ?? 0) - (pa[i] ?? 0);
      if (d !== 0) return d;
    }
    return 0;
  };
  return Object.keys(notes).sort(compare);
}

// The items of a version in the language, else in English, else none.
export function releaseNotesFor(version: string, language: string, notes: ReleaseNotes = releaseNotes): Items | null {
  const entry = notes[version];
  return entry?.[language] ?? entry?.en ?? null;
}
