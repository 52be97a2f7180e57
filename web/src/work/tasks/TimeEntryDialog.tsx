import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { useConfirm } from '../../components/confirm/useConfirm';
import { announce } from '../../components/LiveRegion';
import { FormDialog, FormField } from '../../components/FormDialog';
import { localDay } from '../dates';
import type { TimeEntry, WorkTask } from '../records';
import { ClockIcon } from '../../components/icons';
import { workApi } from '../workApi';
import { durationInputText, parseDuration, taskLabel } from './durations';

type Props = {
  businessId: string | null;
  openTasks: WorkTask[];
  entry: TimeEntry | null;
  onClose: () => void;
  onSaved: () => void;
};

// Log time by hand, or edit or delete an entry of this week.
export function TimeEntryDialog({ businessId, openTasks, entry, onClose, onSaved }: Props) {
  const { t } = useTranslation('tasks');
  const choices =
    entry && !openTasks.some((task) => task.id === entry.task_id)
      ? [{ id: entry.task_id, title: entry.task_title, project_name: entry.project_name }, ...openTasks]
      : openTasks;
  const [taskId, setTaskId] = useState(entry?.task_id ?? choices[0]?.id ?? '');
  const [day, setDay] = useState(entry?.day ?? localDay());
  const [duration, setDuration] = useState(entry ? durationInputText(entry.duration_s) : '');
  const [note, setNote] = useState(entry?.note ?? '');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | ShownFailure>('');
  const [confirmation, confirm] = useConfirm();

  const submit = async () => {
    if (busy) return;
    const seconds = parseDuration(duration);
    if (seconds === null) {
      setError(t('badDuration'));
      return;
    }
    setBusy(true);
    setError('');
    const body = { task_id: taskId, day, duration_s: seconds, note };
    try {
      if (entry) await workApi(businessId, 'PUT', `entries/${entry.id}`, { body });
      else await workApi(businessId, 'POST', 'entries', { body });
      onSaved();
    } catch (failure) {
      setError(failureMessage(t, 'entrySave', failure));
      setBusy(false);
    }
  };

  const remove = async () => {
    if (!entry) return;
    const confirmed = await confirm({
      title: t('common:confirm.deleteEntry.title'),
      sentence: t('common:confirm.deleteEntry.sentence'),
      action: t('common:confirm.deleteEntry.action'),
    });
    if (!confirmed) return;
    try {
      await workApi(businessId, 'DELETE', `entries/${entry.id}`);
      announce(t('common:announce.entryDeleted'));
      onSaved();
    } catch (failure) {
      setError(failureMessage(t, 'entryDelete', failure));
    }
  };

  return (
    <FormDialog
      icon={<ClockIcon width={22} height={22} />}
      title={entry ? t('editTime') : t('logTime')}
      onClose={onClose}
      onSubmit={() => void submit()}
      error={error}
      busy={busy}
      submitLabel={t('save')}
      footerExtra={
        entry ? (
          <button type="button" className="vemto-btn vemto-btn--ghost" onClick={() => void remove()}>
            {t('delete')}
          </button>
        ) : null
      }
    >
      <FormField label={t('col.task')}>
        <select value={taskId} onChange={(e) => setTaskId(e.target.value)}>
          {choices.map((task) => (
            <option key={task.id} value={task.id}>
              {taskLabel(task)}
            </option>
          ))}
        </select>
      </FormField>
      <div className="vm-task-row2">
        <FormField label={t('col.day')}>
          <input type="date" required value={day} max={localDay()} onChange={(e) => setDay(e.target.value)} />
        </FormField>
        <FormField label={t('col.duration')}>
          <input value={duration} placeholder="1:30" onChange={(e) => setDuration(e.target.value)} />
        </FormField>
      </div>
      <FormField label={t('note')}>
        <input value={note ?? ''} placeholder={t('notePlaceholder')} onChange={(e) => setNote(e.target.value)} />
      </FormField>
      {confirmation}
    </FormDialog>
  );
}
