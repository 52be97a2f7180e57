import { useCallback, useDeferredValue, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import type { WorkspaceTeam, WorkspaceTeamMember } from '../../bridge/records';
import { FormDialog, FormField } from '../../components/FormDialog';
import { PeopleIcon } from '../../components/icons';
import { currentLanguage } from '../../i18n';
import { CandidateList } from './CandidateList';
import {
  matchingCandidates,
  SEARCH_THRESHOLD,
  searchableCandidates,
  TEAM_MEMBER_MAX,
  TEAM_NAME_MAX,
  teamNameProblem,
} from './teamRules';

type Props = {
  businessId: string;
  team: WorkspaceTeam | null;
  candidates: WorkspaceTeamMember[];
  refreshMembers: () => Promise<WorkspaceTeamMember[]>;
  onClose: () => void;
  onSaved: (team: WorkspaceTeam) => void;
};

// Creates or re-staffs a team; the service's refusals become the editor's own texts.
export function TeamEditorDialog({ businessId, team, candidates, refreshMembers, onClose, onSaved }: Props) {
  const { t } = useTranslation('screens');
  const language = currentLanguage();
  const nameInput = useRef<HTMLInputElement>(null);
  const [name, setName] = useState(team?.name ?? '');
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<Set<string>>(() => {
    const ids = new Set(candidates.map((c) => c.id));
    return new Set((team?.member_ids ?? []).filter((id) => ids.has(id)));
  });
  const [saving, setSaving] = useState(false);
  const [nameError, setNameError] = useState('');
  const [formError, setFormError] = useState('');
  const prepared = useMemo(() => searchableCandidates(candidates, language), [candidates, language]);
  // The field answers each key at once; the list follows when the main thread is free.
  const shownSearch = useDeferredValue(search);
  const shown = useMemo(() => matchingCandidates(prepared, shownSearch, language), [prepared, shownSearch, language]);

  const refuseName = (text: string) => {
    setNameError(text);
    nameInput.current?.focus();
  };

  const toggle = useCallback(
    (id: string, on: boolean) =>
      setSelected((held) => {
        const next = new Set(held);
        if (on) next.add(id);
        else next.delete(id);
        return next;
      }),
    [],
  );

  const save = async () => {
    if (saving) return;
    const trimmed = name.trim();
    setNameError('');
    setFormError('');
    const problem = teamNameProblem(trimmed);
    if (problem === 'required') return refuseName(t('teams.nameRequired'));
    if (problem === 'length') return refuseName(t('teams.nameLength', { max: TEAM_NAME_MAX }));
    if (selected.size > TEAM_MEMBER_MAX) return setFormError(t('teams.memberLimit', { max: TEAM_MEMBER_MAX }));
    setSaving(true);
    try {
      const saved = await invokeCommand('admin_save_team', {
        businessId,
        teamId: team?.id ?? null,
        name: trimmed,
        memberIds: [...selected],
      });
      onSaved(saved);
    } catch (failure) {
      await refused(String(failure));
    } finally {
      setSaving(false);
    }
  };

  const refused = async (text: string) => {
    if (text.includes('"invalid_team_members"')) {
      try {
        const fresh = new Set((await refreshMembers()).map((c) => c.id));
        setSelected((held) => new Set([...held].filter((id) => fresh.has(id))));
        setFormError(t('teams.membersChanged'));
      } catch {
        setFormError(t('teams.saveError'));
      }
    } else if (text.includes('backend returned 409')) {
      refuseName(t('teams.nameTaken'));
    } else {
      setFormError(t('teams.saveError'));
    }
  };

  return (
    <FormDialog
      icon={<PeopleIcon />}
      title={team ? t('teams.edit') : t('teams.create')}
      onClose={() => !saving && onClose()}
      onSubmit={() => void save()}
      error={formError}
      busy={saving}
      submitLabel={t('tasks:save')}
    >
      <FormField label={t('teams.name')}>
        <input
          ref={nameInput}
          name="team_name"
          required
          autoFocus
          readOnly={saving}
          value={name}
          aria-invalid={nameError ? true : undefined}
          aria-describedby={nameError ? 'team-name-error' : undefined}
          onInvalid={() => setNameError(t('teams.nameRequired'))}
          onChange={(e) => {
            setName(e.target.value);
            setNameError('');
          }}
        />
      </FormField>
      {nameError ? (
        <p id="team-name-error" className="login-error" role="alert">
          {nameError}
        </p>
      ) : null}
      <fieldset className="vm-team-members" disabled={saving}>
        <legend className="vemto-field__lbl">{t('teams.members')}</legend>
        {candidates.length > SEARCH_THRESHOLD ? (
          <FormField label={t('teams.search')}>
            <input
              type="search"
              name="member_search"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter' && !e.nativeEvent.isComposing) e.preventDefault();
              }}
            />
          </FormField>
        ) : null}
        <CandidateList
          shown={shown}
          selected={selected}
          emptyText={candidates.length > 0 ? t('teams.noMatch') : t('teams.noMembers')}
          onToggle={toggle}
        />
        <p className="vm-members__hint" role="status">
          {t('teams.selected', { selected: selected.size.toLocaleString(language) })}
        </p>
      </fieldset>
    </FormDialog>
  );
}
