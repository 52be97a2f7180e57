import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { ListCheckIcon } from '../../components/icons';
import { FormDialog, FormField } from '../../components/FormDialog';
import type { WorkProject } from '../records';
import { workApi } from '../workApi';

type Props = {
  businessId: string | null;
  projects: WorkProject[];
  onClose: () => void;
  onSaved: (task: { id?: unknown }) => void;
};

export function NewTaskDialog({ businessId, projects, onClose, onSaved }: Props) {
  const { t } = useTranslation('tasks');
  const [project, setProject] = useState(projects[0]?.id ?? '');
  const [title, setTitle] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | ShownFailure>('');

  const submit = async () => {
    if (busy) return;
    if (!title.trim()) {
      setError(t('needTitle'));
      return;
    }
    setBusy(true);
    setError('');
    try {
      // A task made without an answer (201 with an empty body) is made all the same.
      onSaved((await workApi<{ id?: unknown }>(businessId, 'POST', 'tasks', { body: { project_id: project, title } })) ?? {});
    } catch (failure) {
      setError(failureMessage(t, 'taskSave', failure));
      setBusy(false);
    }
  };

  return (
    <FormDialog
      icon={<ListCheckIcon width={22} height={22} />}
      title={t('newTask')}
      onClose={onClose}
      onSubmit={() => void submit()}
      error={error}
      busy={busy}
      submitLabel={t('create')}
    >
      <FormField label={t('col.project')}>
        <select value={project} onChange={(e) => setProject(e.target.value)}>
          <option value="">{t('noProject')}</option>
          {projects.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label={t('col.task')}>
        <input
          autoFocus
          value={title}
          placeholder={t('titlePlaceholder')}
          onChange={(e) => setTitle(e.target.value)}
        />
      </FormField>
    </FormDialog>
  );
}
