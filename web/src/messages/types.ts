export type SurveyOption = { value: string; label: string };
export type SurveyQuestion = {
  id: string;
  label: string;
  type: string;
  required?: boolean;
  options?: SurveyOption[];
};
export type ServiceMessage = {
  id: string;
  kind: string;
  title: string;
  body?: string | null;
  image?: string | null;
  cta_url?: string | null;
  cta_label?: string | null;
  fields?: SurveyQuestion[] | null;
  repeat_days?: unknown;
};
export type Answer = string | number | string[];
export type Answers = Record<string, Answer>;

// Only https addresses are used for pictures and links.
export function httpsOnly(url: string | null | undefined): string | null {
  return typeof url === 'string' && url.startsWith('https://') ? url : null;
}

export function isAnswered(answer: Answer | undefined): boolean {
  if (answer === undefined) return false;
  if (typeof answer === 'number') return true;
  return answer.length > 0;
}
