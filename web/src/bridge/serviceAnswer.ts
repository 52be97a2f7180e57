// The work and billing pass-through answers null when the service succeeded with an empty body
// (a delete answered 204). A caller that reads the answer refuses that as an answer it cannot read.
export const EMPTY_ANSWER = "error decoding response body: the service's answer was empty";

export function answerWith<T>(answer: T | null | undefined): T {
  // Thrown as the text itself, the form every command failure takes.
  if (answer === null || answer === undefined) throw EMPTY_ANSWER;
  return answer;
}
