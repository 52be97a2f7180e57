import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CloseIcon, PlusIcon } from '../../components/icons';
import { localDay } from '../dates';
import { type TimeEntry, type WorkTask, myOpenTasks } from '../records';
import type { TaskTimer } from '../timer/useTaskTimer';
import { formatDuration } from './durations';
import { NewTaskDialog } from './NewTaskDialog';
import { TaskList } from './TaskList';
import { TimeEntryDialog } from './TimeEntryDialog';
import { TimerCard } from './TimerCard';
import { WeekCard } from './WeekCard';

// The process's refusal of a timer start for a task whose id is not a UUID.
const INVALID_TASK_ID = 'invalid task ID';

type Dialog = { kind: 'none' } | { kind: 'task' } | { kind: 'entry'; entry: TimeEntry | null };

// Pick a task and run the timer, see open tasks and this week's time, log time by hand.
export default function TasksScreen({ tt, compact = false }: { tt: TaskTimer; compact?: boolean }) {
  const { t } = useTranslation('tasks');
  const [showTeam, setShowTeam] = useState(false);
  const [chosen, setChosen] = useState('');
  const [dialog, setDialog] = useState<Dialog>({ kind: 'none' });
  const { reload } = tt;

  useEffect(() => {
    void reload();
  }, [reload]);

  const error =
    tt.error === null
      ? null
      : tt.error === ''
        ? t('offline')
        : tt.error === INVALID_TASK_ID
          ? t('timer.invalidTask')
          : tt.error;
  if (!tt.ctx) {
    if (error !== null) return <div className="card">{error}</div>;
    return <p className="muted">{t('loading')}</p>;
  }

  const ctx = tt.ctx;
  const tasks = Array.isArray(ctx.tasks) ? ctx.tasks : [];
  const mine = myOpenTasks(ctx);
  const others = tasks.filter((task) => task.status === 'open' && !mine.includes(task));
  const allOpen = tasks.filter((task) => task.status === 'open');
  const today = localDay();
  const week = tt.entries.reduce((sum, e) => sum + (e.duration_s || 0), 0);
  const todaySum = tt.entries.filter((e) => e.day === today).reduce((sum, e) => sum + (e.duration_s || 0), 0);
  const checking = tt.permissionRequest?.checking === true;
  const start = (task: WorkTask) => void tt.start(task);
  const saved = () => {
    setDialog({ kind: 'none' });
    void reload();
  };

  return (
    <div className="grid">
      <div className="vm-task-head">
        <div style={{ flex: 1 }}>
          {compact ? null : <h2 className="vm-adminboard__title">{t('title')}</h2>}
          <div className="muted num">
            {t('summary', { today: formatDuration(todaySum), week: formatDuration(week) })}
          </div>
        </div>
        <button
          type="button"
          className="vemto-btn vemto-btn--secondary"
          disabled={allOpen.length === 0}
          onClick={() => setDialog({ kind: 'entry', entry: null })}
        >
          <PlusIcon />
          {t('logTime')}
        </button>
        <button type="button" className="vemto-btn vemto-btn--primary" onClick={() => setDialog({ kind: 'task' })}>
          <PlusIcon />
          {t('newTask')}
        </button>
      </div>
      {error !== null ? (
        <div className="auth-err" role="alert">
          <span style={{ flex: 1, whiteSpace: 'pre-line' }}>{error}</span>
          {tt.dismissRejected ? (
            <button type="button" className="perm-notice__close" aria-label={t('cancel')} onClick={tt.dismissRejected}>
              <CloseIcon width={16} height={16} />
            </button>
          ) : null}
        </div>
      ) : null}
      {tt.notice ? (
        <div className="vm-task-notice" role="status">
          {tt.notice.key === 'timer.logged'
            ? t('timer.logged', { d: formatDuration(tt.notice.seconds ?? 0), task: tt.notice.task ?? '' })
            : t('timer.tooShort')}
        </div>
      ) : null}
      <TimerCard
        timer={tt.timer}
        mine={mine}
        others={others}
        chosen={chosen}
        onChoose={setChosen}
        checking={checking}
        onStart={() => {
          const task = tasks.find((x) => x.id === chosen);
          if (task) start(task);
        }}
        onStop={() => void tt.stop()}
      />
      <TaskList
        userId={ctx.user_id}
        rows={showTeam ? [...mine, ...others] : mine}
        showTeam={showTeam}
        onShowTeam={setShowTeam}
        startDisabled={tt.timer !== null || checking}
        onStart={start}
        onDone={(task) => void tt.setStatus(task, 'done')}
      />
      <WeekCard entries={tt.entries} onEdit={(entry) => setDialog({ kind: 'entry', entry })} />
      {dialog.kind === 'task' ? (
        <NewTaskDialog
          businessId={tt.businessId}
          projects={Array.isArray(ctx.projects) ? ctx.projects : []}
          onClose={() => setDialog({ kind: 'none' })}
          onSaved={(task) => {
            setDialog({ kind: 'none' });
            void reload();
            if (task && typeof task.id === 'string') setChosen(task.id);
          }}
        />
      ) : null}
      {dialog.kind === 'entry' ? (
        <TimeEntryDialog
          businessId={tt.businessId}
          openTasks={allOpen}
          entry={dialog.entry}
          onClose={() => setDialog({ kind: 'none' })}
          onSaved={saved}
        />
      ) : null}
    </div>
  );
}
