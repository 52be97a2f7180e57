import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

export type RowLabels = ReturnType<typeof useRowLabels>;

// The texts every roster row shows, looked up once per table and language rather than per row.
export function useRowLabels() {
  const { t, i18n } = useTranslation('screens');
  return useMemo(
    () => ({
      language: i18n.language,
      you: t('admin.you'),
      never: t('admin.never'),
      edit: t('admin.memberEdit'),
      view: t('admin.view'),
      // Each row's buttons carry its person in their names, so that a screen reader tells them apart.
      editNamed: (name: string) => t('admin.rowAction.edit', { name }),
      viewNamed: (name: string) => t('admin.rowAction.view', { name }),
      roleAdmin: t('common:nav.Admin'),
      roleOwner: t('admin.roleOwner'),
      roleEmployee: t('admin.roleEmployee'),
    }),
    [t, i18n.language],
  );
}
