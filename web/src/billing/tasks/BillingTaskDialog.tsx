import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { useConfirm } from '../../components/confirm/useConfirm';
import { announce } from '../../components/LiveRegion';
import { ListCheckIcon } from '../../components/icons';
import { FormDialog, FormField } from '../../components/FormDialog';
import { type BillingMember, type BillingTask, type Project, type SavedTask, billingApi } from '../billingApi';
import { assigneeAfterProjectChange, assigneeChoices, offeredProjects, ownerOf } from './eligibility';

type Props = {
  businessId: string;
  task: BillingTask | null;
  projects: Project[];
  members: BillingMember[];
  onClose: () => void;
  onSaved: () => void;
};

// Creates or edits a task: title, project, assignee and, once it exists, its status.
export function BillingTaskDialog({ businessId, task, projects, members, onClose, onSaved }: Props) {
  const { t } = useTranslation('tasks');
  const offered = offeredProjects(projects, task);
  const [projectId, setProjectId] = useState(() => (task ? task.project_id || '' : (offered[0]?.id ?? '')));
  const [title, setTitle] = useState(task?.title ?? '');
  const [assigneeId, setAssigneeId] = useState(() => (task ? task.assignee_id || '' : (ownerOf(members)?.id ?? '')));
  const [status, setStatus] = useState(task?.status ?? 'open');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | ShownFailure>('');
  const [confirmation, confirm] = useConfirm();
  const project = projectId ? projects.find((p) => p.id === projectId) : undefined;

  const pickProject = (id: string) => {
    setProjectId(id);
    const next = id ? projects.find((p) => p.id === id) : undefined;
    setAssigneeId((held) => assigneeAfterProjectChange(held, members, next, task));
  };

  // `done` is said in the live region once the call succeeded.
  const run = (call: () => Promise<unknown>, failed: 'taskSave' | 'taskDelete', done = '') => {
    setBusy(true);
    setError('');
    call()
      .then(() => {
        if (done) announce(done);
        onSaved();
      })
      .catch((failure: unknown) => {
        setError(failureMessage(t, failed, failure));
        setBusy(false);
      });
  };

  const save = () => {
    if (busy) return;
    if (title.trim() === '') return setError(t('needTitle'));
    const body: SavedTask = {
      ...(task ? { id: task.id } : {}),
      project_id: projectId,
      title,
      status,
      assignee_id: assigneeId || null,
    };
    run(() => billingApi(businessId).saveTask(body), 'taskSave');
  };

  const remove = async () => {
    if (busy || !task) return;
    const confirmed = await confirm({
      title: t('common:confirm.deleteTask.title'),
      sentence: t('common:confirm.deleteTask.sentence'),
      action: t('common:confirm.deleteTask.action'),
    });
    if (confirmed) run(() => billingApi(businessId).deleteTask(task.id), 'taskDelete', t('common:announce.taskDeleted'));
  };

  return (
    <FormDialog
      icon={<ListCheckIcon />}
      title={task ? t('admin.tasks.editTitle') : t('admin.tasks.new')}
      onClose={onClose}
      onSubmit={save}
      error={error}
      busy={busy}
      submitLabel={t('save')}
      footerExtra={
        task && task.logged_s === 0 ? (
          <button type="button" className="vemto-btn vemto-btn--ghost vm-members__remove" disabled={busy} onClick={() => void remove()}>
            {t('delete')}
          </button>
        ) : null
      }
    >
      <FormField label={t('col.task')}>
        <input
          value={title}
          autoFocus
          maxLength={500}
          placeholder={t('titlePlaceholder')}
          onChange={(e) => setTitle(e.target.value)}
        />
      </FormField>
      <FormField label={t('col.project')}>
        <select value={projectId} onChange={(e) => pickProject(e.target.value)}>
          <option value="">{t('noProject')}</option>
          {offered.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label={t('admin.tasks.assignee')}>
        <select value={assigneeId} onChange={(e) => setAssigneeId(e.target.value)}>
          <option value="">{t('admin.tasks.unassigned')}</option>
          {assigneeChoices(members, project, task).map((m) => (
            <option key={m.id} value={m.id}>
              {m.name}
            </option>
          ))}
        </select>
      </FormField>
      {project?.restricted ? <p className="vm-billing__hint">{t('admin.tasks.assigneeLimited')}</p> : null}
      {task ? (
        <FormField label={t('admin.tasks.status')}>
          <select value={status} onChange={(e) => setStatus(e.target.value)}>
            <option value="open">{t('admin.tasks.status_open')}</option>
            <option value="done">{t('admin.tasks.status_done')}</option>
          </select>
        </FormField>
      ) : null}
      {confirmation}
    </FormDialog>
  );
}
